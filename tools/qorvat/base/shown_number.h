// A rate or a count as a person writes it, wherever qorvat shows one.
#pragma once

#include <string>

namespace qor::qorvat {

// A rate or count as a person writes it: 24, 6.5.
std::string FormatNumber(double value);

}  // namespace qor::qorvat
