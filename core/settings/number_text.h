// Numbers as the user writes and reads them: the regional decimal mark and
// digit grouping, independent of the C library's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/profile_store.h"

namespace qor::settings {

// A number in the user's format: an optional sign, digits (grouped, if at
// all, in well-formed groups of three after a leading group of one to three),
// an optional decimal mark with digits. Anything else, or a number too large
// to represent, is not a number (nullopt). No blanks are allowed.
std::optional<double> ParseUserNumber(std::string_view text, const NumberFormat& format);

// The general format: at most 15 significant digits, no grouping, no
// trailing zeros, the user's decimal mark (6.5 shows as "6,5" where the mark
// is a comma). Never an exponent: very large and very small magnitudes are
// written out in full (0.00001 shows as "0,00001", 1E+15 as
// "1000000000000000"), so that what a rate box shows reads back as the same
// number. Zero, of either sign, shows as "0".
std::string FormatGeneralNumber(double value, const NumberFormat& format);

}  // namespace qor::settings
