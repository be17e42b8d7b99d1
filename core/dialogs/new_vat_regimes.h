// The two VAT regimes of the new VAT rates dialog, by their controls.
#pragma once

#include "dialogs/new_vat_dialog.h"
#include "dialogs/unit_of_work.h"

namespace qor::dialogs {

inline constexpr RegimeControls kNormalRegime{
    {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow"}, "IDC_OLD_NORMAL", "IDC_NEW_NORMAL",
    kNormalRegimeWord};
inline constexpr RegimeControls kReducedRegime{
    {"TxtNewVatRedHigh", "TxtNewVatRedLow", "TxtNewVatRedVLow"}, "IDC_OLD_REDUCED", "IDC_NEW_REDUCED",
    kReducedRegimeWord};

}  // namespace qor::dialogs
