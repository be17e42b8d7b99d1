/*
 * Turns the text of a rate box into a verdict and a number. ReadVatRate settles the empty text and
 * the decimal mark, then passes the text with points for commas to ReadLeadingNumber and holds the
 * result against the allowed range. Neither function keeps state between calls.
 */
#include "dialogs/rate_rules.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qor::dialogs {
namespace {

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ReadLeadingNumber(std::string_view text) {
    // Gather the number's characters first, the skipped ones left out, then
    // convert in one go so that the result does not depend on the C locale.
    std::string number;
    bool signSeen = false;
    bool pointSeen = false;
    bool digitSeen = false;
    for (const char c : text) {
        if (Skipped(c)) continue;
        if ((c == '+' || c == '-') && !signSeen && !pointSeen && !digitSeen) {
            signSeen = true;
            if (c == '-') number.push_back('-');
            continue;
        }
        if (c == '.' && !pointSeen) {
            pointSeen = true;
            number.push_back('.');
            continue;
        }
        if (Digit(c)) {
            digitSeen = true;
            number.push_back(c);
            continue;
        }
        break;
    }
    // Without a digit, as in "abc", "-" or ".", there is nothing to convert; the 0 returned here
    // is refused by ReadVatRate, so such texts are not accepted as a rate.
    if (!digitSeen) return 0.0;
    double value = 0.0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    // A digit string too long for a double ends here as nullopt, which ReadVatRate refuses.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

RateReading ReadVatRate(std::string_view text) {
    if (text.empty()) return {RateVerdict::Empty, 0.0};
    const bool comma = text.find(',') != std::string_view::npos;
    const bool point = text.find('.') != std::string_view::npos;
    if (comma && point) return {RateVerdict::Refused, 0.0};
    std::string normalised(text);
    for (char& c : normalised)
        if (c == ',') c = '.';
    const std::optional<double> number = ReadLeadingNumber(normalised);
    // "12,5" becomes 12.5 and passes, as does 100; "0", "-3" and "100.5" are refused.
    if (!number || !(*number > 0.0) || *number > kMaximumRate) return {RateVerdict::Refused, 0.0};
    return {RateVerdict::Accepted, *number};
}

}  // namespace qor::dialogs
