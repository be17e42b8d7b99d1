/*
 * Reads the two category value lists from the host's dictionary and turns a code into a name or a
 * display text. ValueListOf checks each step of the lookup for null and ends with an empty list,
 * and NameAt treats a code outside the list as having no name.
 */
#include "category_names.h"

#include "dialogs/value_list.h"
#include "terminal_text.h"

namespace qor::companion {
namespace {

std::vector<std::string> ValueListOf(HostSession& session, const char* field) {
    const auto dictionary = session.Dictionary();
    const auto fields = dictionary ? dictionary->Fields() : nullptr;
    const auto definition = fields ? fields->Item(field) : nullptr;
    return definition ? dialogs::SplitValueList(definition->ValueList()) : std::vector<std::string>{};
}

}  // namespace

CategoryNames ReadCategoryNames(HostSession& session) {
    return {ValueListOf(session, "TradePerson.TaxCat"), ValueListOf(session, "SKMaterial.VATCtgr")};
}

std::string NameAt(const std::vector<std::string>& names, std::optional<int32_t> code) {
    if (!code || *code < 0 || static_cast<std::size_t>(*code) >= names.size()) return "";
    return names[static_cast<std::size_t>(*code)];
}

std::string Named(const std::vector<std::string>& names, std::optional<int32_t> code) {
    if (!code) return "none";
    if (*code < 0) return std::to_string(*code) + " (none)";
    // NameAt gives the raw name, so the escaping happens here; an empty entry shows the bare code,
    // just as a code past the end does.
    const std::string name = NameAt(names, code);
    return name.empty() ? std::to_string(*code) : std::to_string(*code) + " " + TerminalText(name);
}

}  // namespace qor::companion
