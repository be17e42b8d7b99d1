// The names the host gives the category codes, from its value lists: what a
// person recognises a category by, where a bare code lets a swap slip by.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_model.h"

namespace qor::qorvat {

struct CategoryNames {
    std::vector<std::string> tax;  // TradePerson.TaxCat
    std::vector<std::string> vat;  // SKMaterial.VATCtgr
};

// Both lists from the session's dictionary; a list the host does not give is empty.
CategoryNames ReadCategoryNames(HostSession& session);
// The same from a dictionary at hand (the one the host will give once
// connected, from its configuration); none gives empty lists.
CategoryNames CategoryNamesOf(const std::shared_ptr<HostDictionary>& dictionary);

// Why the names of a procedure's categories cannot be shown, once, where
// the codes would otherwise stand bare: "names not read: no connection";
// empty when the list the procedure needs is there.
std::string NamesNotRead(const CategoryNames& names, bool items, bool offline);

// The entry at code, as the host wrote it; empty when the list has none there.
std::string NameAt(const std::vector<std::string>& names, std::optional<int32_t> code);

// "11 Παλαιοί συντελεστές κανονικού" for the terminal, the name escaped;
// "-1 (none)" for no choice; the code alone where the list has no entry.
std::string Named(const std::vector<std::string>& names, std::optional<int32_t> code);

}  // namespace qor::qorvat
