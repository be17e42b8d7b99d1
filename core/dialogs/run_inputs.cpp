/*
 * Pairs a category code with its combo box entry for the journal.
 */
#include "dialogs/run_inputs.h"

namespace qor::dialogs {

journal::CategoryInput CategoryAt(ui::Form& form, const std::string& combo, int32_t code, std::string role) {
    const ui::Control& control = form.Find(combo);
    journal::CategoryInput input;
    input.role = std::move(role);
    input.code = code;
    // A code outside the list, such as -1 for no selection, is still recorded, but without text.
    if (code >= 0 && code < control.ListCount()) input.text = control.ListItem(code);
    return input;
}

journal::CategoryInput ChosenCategory(ui::Form& form, const std::string& combo, std::string role) {
    return CategoryAt(form, combo, form.Find(combo).ListIndex(), std::move(role));
}

}  // namespace qor::dialogs
