// The names the host gives the category codes, from its value lists: what a
// person recognises a category by, where a bare code lets a swap slip by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_model.h"

namespace qor::companion {

struct CategoryNames {
    std::vector<std::string> tax;  // TradePerson.TaxCat
    std::vector<std::string> vat;  // SKMaterial.VATCtgr
};

// Both lists from the session's dictionary; a list the host does not give is empty.
CategoryNames ReadCategoryNames(HostSession& session);

// The entry at code, as the host wrote it; empty when the list has none there.
std::string NameAt(const std::vector<std::string>& names, std::optional<int32_t> code);

// "11 Παλαιοί συντελεστές κανονικού" for the terminal, the name escaped;
// "-1 (none)" for no choice; the code alone where the list has no entry.
std::string Named(const std::vector<std::string>& names, std::optional<int32_t> code);

}  // namespace qor::companion
