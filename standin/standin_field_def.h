// One coded field of the stand-in's dictionary.
#pragma once

#include <string>

#include "host/host_model.h"

namespace qor::standin {

class StandinFieldDef : public HostFieldDef {
public:
    explicit StandinFieldDef(std::string valueList) : valueList_(std::move(valueList)) {}
    std::string ValueList() override { return valueList_; }

private:
    std::string valueList_;
};

}  // namespace qor::standin
