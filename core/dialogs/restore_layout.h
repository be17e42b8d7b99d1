// The restore dialog's window: its controls, their places in twips and the
// focus order.
#pragma once

#include "ui/form.h"

namespace qor::dialogs {

inline constexpr const char* kRestoreFormName = "IDD_MAINFORM";

ui::FormSpec RestoreDialogLayout();

}  // namespace qor::dialogs
