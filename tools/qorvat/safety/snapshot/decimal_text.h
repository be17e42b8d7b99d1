// Rates as decimal text, never as binary numbers: at a site whose rates
// have three decimals 24.004 is not 24, which a tolerance would hide.
#pragma once

#include <optional>
#include <string>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

// The plain decimal of a text, canonical: "-012.50" -> "-12.5", "24.000" ->
// "24", "-0.00" -> "0". None for anything else: blanks, an exponent, a
// second point, a point without digits.
std::optional<std::string> CanonicalDecimal(const std::string& text);

// The decimal rounded to scale digits after the point, half away from zero,
// as a server stores a value in a column of that scale; canonical. None
// when the text is no plain decimal or the scale is negative.
std::optional<std::string> RoundedToScale(const std::string& text, int scale);

// A rate that the run bound (or the snapshot holds) and the rate the server
// gives now: the first rounded to the column's scale where the driver
// described one (and the value found has no more decimals than that), then
// the two equal as decimals. NULL is one rate only with NULL.
bool SameRateText(const Cell& expected, const Cell& found, std::optional<int> scale);

}  // namespace qor::qorvat::safety
