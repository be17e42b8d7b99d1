/*
 * Finds a field's value list by scanning the map, because the map's own lookup would respect
 * letter case.
 */
#include "standin/standin_fields.h"

#include <algorithm>
#include <cctype>

#include "standin/standin_field_def.h"

namespace qor::standin {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char
               // beyond ASCII can be, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::shared_ptr<HostFieldDef> StandinFields::Item(const std::string& fieldName) {
    for (const auto& [name, list] : *valueLists_)
        if (SameName(name, fieldName)) return std::make_shared<StandinFieldDef>(list);
    return nullptr;
}

}  // namespace qor::standin
