// The field collection of the stand-in's dictionary. Field names are looked
// up without regard to letter case, as the host's dictionary does.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::standin {

class StandinFields : public HostFields {
public:
    explicit StandinFields(std::shared_ptr<const std::map<std::string, std::string>> valueLists)
        : valueLists_(std::move(valueLists)) {}
    // nullptr for a field the configuration does not know.
    std::shared_ptr<HostFieldDef> Item(const std::string& fieldName) override;

private:
    std::shared_ptr<const std::map<std::string, std::string>> valueLists_;
};

}  // namespace qor::standin
