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
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::general, 15);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    for (char& c : text) {
        if (c == '.') c = format.decimalSeparator;
        if (c == 'e') c = 'E';
    }
    return text;
}

}  // namespace qor::settings
