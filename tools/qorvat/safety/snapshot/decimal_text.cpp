#include "safety/snapshot/decimal_text.h"

#include <cctype>

namespace qor::qorvat::safety {
namespace {

struct Decimal {
    bool negative = false;
    std::string whole;     // no leading zeros; empty for zero
    std::string fraction;  // no trailing zeros
};

bool Digits(const std::string& text) {
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<Decimal> Parse(const std::string& text) {
    std::size_t at = 0;
    Decimal d;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) d.negative = text[at++] == '-';
    const std::size_t point = text.find('.', at);
    std::string whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !Digits(whole) || !Digits(fraction)) return std::nullopt;
    whole.erase(0, whole.find_first_not_of('0') == std::string::npos ? whole.size() : whole.find_first_not_of('0'));
    const std::size_t last = fraction.find_last_not_of('0');
    fraction.erase(last == std::string::npos ? 0 : last + 1);
    d.whole = whole;
    d.fraction = fraction;
    if (d.whole.empty() && d.fraction.empty()) d.negative = false;
    return d;
}

std::string Text(const Decimal& d) {
    std::string text = d.negative ? "-" : "";
    text += d.whole.empty() ? "0" : d.whole;
    if (!d.fraction.empty()) text += "." + d.fraction;
    return text;
}

// Adds one to a string of decimal digits; "99" -> "100".
std::string Incremented(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

std::optional<std::string> CanonicalDecimal(const std::string& text) {
    const std::optional<Decimal> d = Parse(text);
    return d ? std::optional<std::string>(Text(*d)) : std::nullopt;
}

std::optional<std::string> RoundedToScale(const std::string& text, int scale) {
    std::optional<Decimal> d = Parse(text);
    if (!d || scale < 0) return std::nullopt;
    const std::size_t keep = static_cast<std::size_t>(scale);
    if (d->fraction.size() <= keep) return Text(*d);
    const bool up = d->fraction[keep] >= '5';
    // The kept digits as one number, so that a carry runs into the whole part.
    std::string digits = d->whole + d->fraction.substr(0, keep);
    if (up) digits = Incremented(digits.empty() ? "0" : digits);
    const std::size_t wholeLength = digits.size() - keep;
    Decimal rounded{d->negative, digits.substr(0, wholeLength), digits.substr(wholeLength)};
    return Text(*Parse(Text(rounded)));
}

bool SameRateText(const Cell& expected, const Cell& found, std::optional<int> scale) {
    if (!expected || !found) return !expected && !found;
    const std::optional<Decimal> now = Parse(*found);
    if (!now) return false;
    // A value with more decimals than the scale says the driver described
    // the column wrongly (a NUMBER without a scale described as one of 0):
    // the value is then taken as it stands, never rounded to fit.
    if (scale && now->fraction.size() > static_cast<std::size_t>(*scale)) scale.reset();
    const std::optional<std::string> was = scale ? RoundedToScale(*expected, *scale) : CanonicalDecimal(*expected);
    return was && *was == Text(*now);
}

}  // namespace qor::qorvat::safety
