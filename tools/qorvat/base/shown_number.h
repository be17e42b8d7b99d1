// A rate or a count as a person writes it, wherever qorvat shows one.
#pragma once

#include <cstddef>
#include <string>

namespace qor::qorvat {

// A rate or count as a person writes it: 24, 6.5.
std::string FormatNumber(double value);

// A count with its noun, the one for 1 and the other for any other number:
// "1 row", "0 rows", "3 rows".
std::string Counted(long long count, const char* one, const char* many);

}  // namespace qor::qorvat
