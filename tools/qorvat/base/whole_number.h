// A whole number written as a word of its own: an option's value, a key, a
// category code read back as text.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace qor::qorvat {

// The whole of text as an Int: decimal digits with an optional leading '-',
// nothing before or after them; none when it is not one or Int cannot hold
// it. Each caller says in its own words what it needed.
template <typename Int>
std::optional<Int> WholeNumberOf(std::string_view text) {
    Int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace qor::qorvat
