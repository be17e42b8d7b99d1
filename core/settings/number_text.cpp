#include "settings/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qor::settings {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Reads the integer part at text[pos...], grouped or not; returns the digits
// without separators, or nullopt for a malformed grouping.
std::optional<std::string> IntegerDigits(std::string_view text, std::size_t& pos, char group, bool grouping) {
    std::string digits;
    std::size_t run = 0;  // digits since the start or the last separator
    bool grouped = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (Digit(c)) {
            digits.push_back(c);
            ++run;
            ++pos;
            continue;
        }
        if (grouping && c == group) {
            // The leading group holds one to three digits, every later one three.
            if (run == 0 || run > 3 || (grouped && run != 3)) return std::nullopt;
            grouped = true;
            run = 0;
            ++pos;
            continue;
        }
        break;
    }
    if (grouped && run != 3) return std::nullopt;
    return digits;
}

}  // namespace

std::optional<double> ParseUserNumber(std::string_view text, const NumberFormat& format) {
    std::size_t pos = 0;
    std::string number;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') number.push_back('-');
        ++pos;
    }
    const bool grouping = format.groupSeparator != '\0' && format.groupSeparator != format.decimalSeparator;
    const std::optional<std::string> integer = IntegerDigits(text, pos, format.groupSeparator, grouping);
    if (!integer) return std::nullopt;
    number += *integer;
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == format.decimalSeparator) {
        ++pos;
        number.push_back('.');
        while (pos < text.size() && Digit(text[pos])) {
            number.push_back(text[pos]);
            ++pos;
            ++fractionDigits;
        }
    }
    if (pos != text.size() || (integer->empty() && fractionDigits == 0)) return std::nullopt;
    double value = 0.0;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatGeneralNumber(double value, const NumberFormat& format) {
    if (value == 0.0) return "0";
    // Fifteen significant digits as d.dddddddddddddde±x, then written out in
    // full: a rate box must show what a user can type and read back, and
    // neither the rate rule nor the settings file reads an exponent.
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::scientific, 14);
    if (error != std::errc()) return {};
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t mark = scientific.find('e');
    if (mark == std::string_view::npos) return std::string(scientific);  // inf or nan
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(0, mark))
        if (Digit(c)) digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    const std::string_view power = scientific.substr(mark + 1);
    const char* powerFirst = power.data() + (power.front() == '+' ? 1 : 0);
    std::from_chars(powerFirst, power.data() + power.size(), exponent);

    // The decimal mark stands after this many digits (none or fewer than none: leading zeros).
    const long point = static_cast<long>(exponent) + 1;
    const long count = static_cast<long>(digits.size());
    std::string text = negative ? "-" : "";
    if (point <= 0) {
        text += "0";
        text.push_back(format.decimalSeparator);
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    } else if (point >= count) {
        text += digits;
        text.append(static_cast<std::size_t>(point - count), '0');
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text.push_back(format.decimalSeparator);
        text += digits.substr(static_cast<std::size_t>(point));
    }
    return text;
}

}  // namespace qor::settings
