// The stand-in's dictionary: the value lists of the configuration.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::standin {

class StandinDictionary : public HostDictionary {
public:
    explicit StandinDictionary(std::map<std::string, std::string> valueLists);
    std::shared_ptr<HostFields> Fields() override;

private:
    std::shared_ptr<const std::map<std::string, std::string>> valueLists_;
};

}  // namespace qor::standin
