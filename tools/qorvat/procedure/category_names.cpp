/*
 * Turns category codes into the names found in the host dictionary's value lists. CategoryNamesOf
 * reads both lists once, and the other functions work on those copies without asking the host
 * again.
 */
#include "procedure/category_names.h"

#include "base/terminal_text.h"
#include "dialogs/value_list.h"

namespace qor::qorvat {
namespace {

// A missing dictionary, field collection or field each ends in an empty list, which NamesNotRead
// later reports.
std::vector<std::string> ValueListOf(const std::shared_ptr<HostDictionary>& dictionary, const char* field) {
    const auto fields = dictionary ? dictionary->Fields() : nullptr;
    const auto definition = fields ? fields->Item(field) : nullptr;
    return definition ? dialogs::SplitValueList(definition->ValueList()) : std::vector<std::string>{};
}

}  // namespace

CategoryNames ReadCategoryNames(HostSession& session) { return CategoryNamesOf(session.Dictionary()); }

CategoryNames CategoryNamesOf(const std::shared_ptr<HostDictionary>& dictionary) {
    // The order must match the members of CategoryNames: tax first, then vat.
    return {ValueListOf(dictionary, "TradePerson.TaxCat"), ValueListOf(dictionary, "SKMaterial.VATCtgr")};
}

std::string NamesNotRead(const CategoryNames& names, bool items, bool offline) {
    // Being offline is told first, even if lists are at hand.
    if (offline) return "names not read: no connection";
    if ((items ? names.vat : names.tax).empty()) return "names not read: the host gives no list of the categories";
    return "";
}

std::string NameAt(const std::vector<std::string>& names, std::optional<int32_t> code) {
    if (!code || *code < 0 || static_cast<std::size_t>(*code) >= names.size()) return "";
    return names[static_cast<std::size_t>(*code)];
}

std::string Named(const std::vector<std::string>& names, std::optional<int32_t> code) {
    if (!code) return "none";
    if (*code < 0) return std::to_string(*code) + " (none)";
    const std::string name = NameAt(names, code);
    // An empty entry counts as no name too: the code stands alone, as it does for code 5 in a list
    // of three.
    return name.empty() ? std::to_string(*code) : std::to_string(*code) + " " + TerminalText(name);
}

}  // namespace qor::qorvat
