// The pieces of JSON text that the tokenizer reads and the companion's
// writers write: the blanks between values, a string's escapes and its
// UTF-8, and a text that may hold bytes that are no UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::qorvat {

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

// The length of the UTF-8 sequence that starts at text[at]; 0 when the
// bytes there are no well-formed one (a stray continuation, an overlong
// form, a surrogate, past U+10FFFF, cut short).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// Whether every byte of text is part of a well-formed UTF-8 sequence.
bool IsWellFormedUtf8(std::string_view text);

// A UTF-8 text as a JSON string: '"', '\' and the control characters
// escaped, everything else as it stands.
std::string JsonQuoted(std::string_view utf8);

// A text as JSON with every byte kept: a plain string when the text is
// well-formed UTF-8, otherwise {"bytes":"<lower-case hex of every byte>"},
// since a JSON string can hold no byte that is no UTF-8. A column in a
// legacy code page comes back byte for byte, not with U+FFFD in it.
std::string JsonTextOrBytes(std::string_view text);

// The bytes that the lower-case hex of JsonTextOrBytes stands for; none
// when it is no such hex (odd, upper case, not hex).
std::optional<std::string> BytesOfHex(std::string_view hex);

}  // namespace qor::qorvat
