// What the new VAT rates dialog tells the user about the rates it was given,
// shared with the command-line companion.
#pragma once

namespace qor::dialogs::message {

inline constexpr const char* kWrongRate = "Λανθασμένο ποσοστό ΦΠΑ";
inline constexpr const char* kNoRateGiven = "Πρέπει να οριστεί τουλάχιστον ένα ποσοστό ΦΠΑ";
inline constexpr const char* kNoOldRatesCategory = "Πρέπει να οριστεί νέα περιοχή παλιών συντελεστών";

}  // namespace qor::dialogs::message
