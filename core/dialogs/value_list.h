// Filling and presetting the combo boxes of the dialogs from the host's
// value lists of coded fields.
#pragma once

#include <string>
#include <vector>

#include "host/host_model.h"
#include "ui/form.h"

namespace qor::dialogs {

// The non-empty entries of a value list, in order, blanks kept: the position
// of an entry is its code.
std::vector<std::string> SplitValueList(const std::string& valueList);

// Adds the entries of fieldName's value list to the combo box comboName of
// form, looked up by name for every entry. A field the host does not know
// leaves the list as it was. A host failure is not caught.
void FillFromValueList(HostSession& session, const std::string& fieldName, ui::Form& form, const std::string& comboName);

// Gives the combo box the focus, then selects the entry at position. A combo
// box that cannot take the focus (disabled) still gets its selection; a
// position the list lacks leaves it with no selection.
void SelectListIndex(ui::Form& form, const std::string& comboName, int32_t position);

}  // namespace qor::dialogs
