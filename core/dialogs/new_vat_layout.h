// The new VAT rates dialog's window: two rate frames (normal and reduced
// regime, three rows each), the existing and the old-rates category frames,
// and the two buttons, with the focus order the administrators type through.
#pragma once

#include "ui/form.h"

namespace qor::dialogs {

inline constexpr const char* kNewVatFormName = "NewVATApplyFrm";

ui::FormSpec NewVatDialogLayout();

}  // namespace qor::dialogs
