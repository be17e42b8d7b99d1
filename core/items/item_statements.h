// The statements of the item VAT category change, built from the key list
// the host gave for the selection: either a comma-separated list of
// material.aa values or a complete SELECT statement yielding them.
#pragma once

#include <cstdint>
#include <string>

namespace qor::items {

// True when the key list is already a SELECT statement: "SELECT " (with its
// blank) anywhere in the upper-cased text.
bool IsSelectStatement(const std::string& keyList);

// The union branch that adds the items of the selected item groups.
std::string GroupClause(const std::string& keyList);

// A statement yielding the keys of the selected items and of the items of
// the selected groups.
std::string KeyStatement(const std::string& keyList);

// The update of the items still in the current category whose key the key
// statement yields.
std::string UpdateStatement(int16_t newCategory, int16_t currentCategory, const std::string& keyStatement);

}  // namespace qor::items
