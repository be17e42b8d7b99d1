/*
 * Finds the chosen category codes that have no name and words them in two ways. UnlistedCategories
 * pairs each code with its option; from its result UnlistedRefusal words only those whose list was
 * given, and UnnamedNote words them all. In both texts an empty string means there is nothing to
 * say.
 */
#include "procedure/unlisted_categories.h"

#include "base/terminal_text.h"

namespace qor::qorvat {
namespace {

// These names are looked up in listsGiven as well as printed, so they must match the
// configuration's field names exactly.
constexpr const char* kTaxList = "TradePerson.TaxCat";
constexpr const char* kVatList = "SKMaterial.VATCtgr";

std::string Kind(const ChosenCategory& c) { return c.vat ? "VAT category " : "tax category "; }

}  // namespace

std::vector<ChosenCategory> UnlistedCategories(const Invocation& inv, const std::optional<TransferPlan>& plan,
                                               const CategoryNames& names) {
    std::vector<ChosenCategory> chosen;
    // value() throws when no procedure is set.
    switch (inv.procedure.value()) {
        case Procedure::Switch: {
            const SwitchInput& s = inv.switchInput;
            chosen = {{"--new-cat", false, s.newCat}, {"--to-new-cat", false, s.toNewCat},
                      {"--old-cat", false, s.oldCat}, {"--to-old-cat", false, s.toOldCat}};
            break;
        }
        case Procedure::Transfer:
            // Without an accepted plan nothing counts as chosen, so the result is empty.
            if (!plan) break;
            for (const RegimePlan& r : plan->regimes) {
                if (!r.runs) continue;
                const std::string option = std::string("--") + r.name;
                chosen.push_back({option + "-old", false, r.oldCat});
                // A regime may have no category for its old rates; then only its "-old" option is
                // listed.
                if (r.toOldCat) chosen.push_back({option + "-to", false, *r.toOldCat});
            }
            break;
        case Procedure::Items: chosen = {{"--new-category", true, inv.items.newCategory}}; break;
    }
    std::vector<ChosenCategory> unlisted;
    for (const ChosenCategory& c : chosen)
        if (c.code >= 0 && NameAt(c.vat ? names.vat : names.tax, c.code).empty()) unlisted.push_back(c);
    return unlisted;
}

std::string UnlistedRefusal(const std::vector<ChosenCategory>& unlisted, const std::set<std::string>& listsGiven,
                            const CategoryNames& names, const std::string& configPath) {
    std::string refusal;
    for (const ChosenCategory& c : unlisted) {
        const char* list = c.vat ? kVatList : kTaxList;
        if (!listsGiven.count(list)) continue;
        const std::size_t entries = (c.vat ? names.vat : names.tax).size();
        // A list of 3 entries reads "(3 entries, codes 0 to 2)". An empty one reads "(0 entries)":
        // the range is left out, as 0 - 1 would wrap round to a huge unsigned number.
        refusal += std::string(refusal.empty() ? "" : "; ") + Kind(c) + std::to_string(c.code) + " of " + c.option +
                   " is not in the host's list " + list + " that " + TerminalText(configPath) + " gives (" +
                   std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
                   (entries ? ", codes 0 to " + std::to_string(entries - 1) : std::string()) + ")";
    }
    if (refusal.empty()) return "";
    return refusal + ": the dialogs offer only the host's categories; nothing was changed";
}

std::string UnnamedNote(const std::vector<ChosenCategory>& unlisted) {
    std::string note;
    for (const ChosenCategory& c : unlisted)
        note += std::string(note.empty() ? "" : "; ") + Kind(c) + std::to_string(c.code) + " (" + c.option + ")";
    if (note.empty()) return "";
    return note + (unlisted.size() == 1 ? " has no name: the host lists no such category"
                                        : " have no name: the host lists no such categories");
}

}  // namespace qor::qorvat
