// The categories a line chooses that the host does not list. The dialogs
// offer only the host's lists, so a code outside them is one no dialog
// could have chosen: where the configuration gives the lists it is
// refused, naming them; where no list was given there is nothing to hold
// it to, and the preview and the question say that it has no name.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/invocation.h"
#include "procedure/category_names.h"
#include "procedure/procedures.h"

namespace qor::qorvat {

struct ChosenCategory {
    std::string option;  // "--normal-to"
    bool vat = false;    // an item's VAT category, else a tax category
    int32_t code = 0;
};

// The categories of the procedure's inputs, each with the option that
// chose it (a regime that does not run chooses none), that the lists have
// no name for. Codes below 0 are left to the engine, which refuses them.
std::vector<ChosenCategory> UnlistedCategories(const Invocation& inv, const std::optional<TransferPlan>& plan,
                                               const CategoryNames& names);

// The refusal of those whose list the configuration gives (listsGiven, by
// field name, as the configuration names them); empty when none.
std::string UnlistedRefusal(const std::vector<ChosenCategory>& unlisted, const std::set<std::string>& listsGiven,
                            const CategoryNames& names, const std::string& configPath);

// "tax category 12 (--normal-to) has no name: the host lists no such
// category"; empty when every category has its name.
std::string UnnamedNote(const std::vector<ChosenCategory>& unlisted);

}  // namespace qor::qorvat
