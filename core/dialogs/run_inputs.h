// The inputs of a run as the journal records them, read from the dialog's
// own controls (never from the host).
#pragma once

#include <string>

#include "journal/run_record.h"
#include "ui/form.h"

namespace qor::dialogs {

// The combo box's selected code and the list entry at that code.
journal::CategoryInput ChosenCategory(ui::Form& form, const std::string& combo, std::string role);

// A code and the entry of combo at that position (none when the list has no such entry).
journal::CategoryInput CategoryAt(ui::Form& form, const std::string& combo, int32_t code, std::string role);

}  // namespace qor::dialogs
