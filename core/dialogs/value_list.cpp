/*
 * Fills a combo box from a host field's comma-separated value list and presets its selection.
 * FillFromValueList has to run before SelectListIndex, which selects nothing in an empty list.
 */
#include "dialogs/value_list.h"

#include <stdexcept>

namespace qor::dialogs {

std::vector<std::string> SplitValueList(const std::string& valueList) {
    std::vector<std::string> entries;
    std::string rest = valueList;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string piece;
        if (comma == std::string::npos) {
            piece = rest;
            rest.clear();
        } else {
            piece = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        }
        // Empty pieces take no position: "A,,B" gives A at 0 and B at 1.
        if (!piece.empty()) entries.push_back(std::move(piece));
    }
    return entries;
}

void FillFromValueList(HostSession& session, const std::string& fieldName, ui::Form& form, const std::string& comboName) {
    // The inner block lets go of the dictionary and the field collection before the value list is
    // read; the field alone is kept.
    std::shared_ptr<HostFieldDef> field;
    {
        std::shared_ptr<HostDictionary> dictionary = session.Dictionary();
        std::shared_ptr<HostFields> fields = dictionary->Fields();
        field = fields->Item(fieldName);
    }
    if (!field) return;
    const std::string valueList = field->ValueList();
    for (const std::string& entry : SplitValueList(valueList)) form.Find(comboName).AddItem(entry);
    field.reset();
}

void SelectListIndex(ui::Form& form, const std::string& comboName, int32_t position) {
    try {
        form.Find(comboName).SetFocus();
    } catch (const ui::FocusError&) {
        // A disabled list cannot take the focus, but its default still applies.
    }
    ui::Control& combo = form.Find(comboName);
    // Position 10 in a list of 8 entries falls to the other branch, where -1 clears the selection.
    if (position >= 0 && position < combo.ListCount()) {
        combo.SetListIndex(position);
    } else {
        combo.SetListIndex(-1);
    }
}

}  // namespace qor::dialogs
