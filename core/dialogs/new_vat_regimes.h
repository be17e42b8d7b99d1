// The two VAT regimes of the new VAT rates dialog, by their controls.
#pragma once

#include <array>

#include "dialogs/unit_of_work.h"

namespace qor::dialogs {

// The controls of one VAT regime: its rate boxes (high, low, super-reduced),
// the category it uses today and the one that is to keep today's rates.
struct RegimeControls {
    std::array<const char*, 3> rateBoxes;
    const char* existingCategory;
    const char* oldRatesCategory;
    const char* regimeWord;
};

inline constexpr RegimeControls kNormalRegime{
    {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow"}, "IDC_OLD_NORMAL", "IDC_NEW_NORMAL",
    kNormalRegimeWord};
inline constexpr RegimeControls kReducedRegime{
    {"TxtNewVatRedHigh", "TxtNewVatRedLow", "TxtNewVatRedVLow"}, "IDC_OLD_REDUCED", "IDC_NEW_REDUCED",
    kReducedRegimeWord};

}  // namespace qor::dialogs
