// What the companion's two JSON readers (the journal's and the snapshot's)
// read alike: the blanks between values, and inside a string its escapes.
// What each accepts around them (a lone surrogate, bytes that are no UTF-8)
// stays its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::companion {

// The blanks JSON allows between its tokens.
inline bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The hexadecimal digits of a \u escape that begin at text[at], four at
// most, into code: how many there are (4 for a whole escape), so that a
// reader can say where the escape goes wrong.
inline std::size_t HexDigits(std::string_view text, std::size_t at, uint32_t& code) {
    code = 0;
    std::size_t count = 0;
    for (; count < 4 && at + count < text.size(); ++count) {
        const char c = text[at + count];
        const char lower = static_cast<char>(c | 0x20);
        if (c >= '0' && c <= '9') code = (code << 4) | static_cast<uint32_t>(c - '0');
        else if (lower >= 'a' && lower <= 'f') code = (code << 4) | static_cast<uint32_t>(lower - 'a' + 10);
        else break;
    }
    return count;
}

inline bool IsHighSurrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }
// The code point that a high and a low surrogate stand for together.
inline uint32_t PairedCodePoint(uint32_t high, uint32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// One code point onto a UTF-8 string, for a \u escape.
inline void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character that a one-letter escape (\n, \" ...) stands for; none for
// \u, which has more to read, and for a letter that is no escape.
inline std::optional<char> SimpleEscape(char letter) {
    switch (letter) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'b': return '\b';
        case 'f': return '\f';
        default: return std::nullopt;
    }
}

}  // namespace qor::companion
