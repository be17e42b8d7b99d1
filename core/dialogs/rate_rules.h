// How the text of a rate box becomes a rate. Either decimal mark is taken,
// but not both in one text; the number is read the way the host's own
// scripting reads a leading number (blanks anywhere skipped, reading stops at
// the first character that cannot continue it), so "13%" is 13.
#pragma once

#include <optional>
#include <string_view>

namespace qor::dialogs {

// A rate is acceptable above 0 and up to 100 inclusive.
inline constexpr double kMaximumRate = 100.0;

enum class RateVerdict { Empty, Accepted, Refused };

struct RateReading {
    RateVerdict verdict = RateVerdict::Refused;
    // The rate when Accepted, 0 when Empty, unspecified when Refused.
    double value = 0.0;
};

// The number a text begins with: blanks, tabs and line feeds skipped
// anywhere, an optional sign, digits with at most one '.'. A text that does
// not begin with a number reads 0. An exponent does not continue the number
// ("1E2" reads 1). nullopt when the number cannot be represented.
std::optional<double> ReadLeadingNumber(std::string_view text);

// The verdict on a whole rate-box text.
RateReading ReadVatRate(std::string_view text);

}  // namespace qor::dialogs
