/*
 * Keeps the value lists in one constant map that it shares with the field collections it hands
 * out, so a collection outlives its dictionary.
 */
#include "standin/standin_dictionary.h"

#include "standin/standin_fields.h"

namespace qor::standin {

StandinDictionary::StandinDictionary(std::map<std::string, std::string> valueLists)
    : valueLists_(std::make_shared<const std::map<std::string, std::string>>(std::move(valueLists))) {}

std::shared_ptr<HostFields> StandinDictionary::Fields() { return std::make_shared<StandinFields>(valueLists_); }

}  // namespace qor::standin
