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

// The length of the UTF-8 sequence that starts at `at`; 0 when the bytes
// there are no well-formed one (a stray continuation, an overlong form, a
// surrogate, past U+10FFFF, cut short).
inline std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// A text where a JSON string would stand, in valid UTF-8 that any strict
// parser takes, every byte kept: well-formed UTF-8 as a JSON string ('"',
// '\\' and the control characters escaped), any other text (a column in a
// legacy code page, a character cut short) as {"bytes":"<lower-case hex of
// every byte>"}.
inline std::string JsonTextOrBytes(std::string_view text) {
    static const char* const hex = "0123456789abcdef";
    bool wellFormed = true;
    for (std::size_t at = 0; at < text.size() && wellFormed;) {
        const std::size_t length = Utf8SequenceAt(text, at);
        wellFormed = length > 0;
        at += length;
    }
    std::string out;
    if (!wellFormed) {
        out = "{\"bytes\":\"";
        for (const char c : text) {
            out += hex[static_cast<unsigned char>(c) >> 4];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        }
        return out + "\"}";
    }
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) out += std::string("\\u00") + hex[u >> 4] + hex[u & 0xF];
        else out += c;
    }
    return out + '"';
}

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
