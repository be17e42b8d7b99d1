/*
 * Rewrites a text character by character into one that shows as a single line and cannot steer the
 * terminal. TerminalText deals with control characters and ASCII itself, then asks CharacterLength
 * whether a well-formed UTF-8 character starts at the byte. The branches after that call read the
 * following bytes without a bounds check, because a length other than 0 has already proved them
 * present.
 */
#include "base/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace qor::qorvat {
namespace {

// The length of the UTF-8 character at text[at], 0 when the bytes there are none.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 lie past U+10FFFF. ASCII
    // gives 0 here too, so the caller must handle it first.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3;
    else if (c >= 0xF0 && c <= 0xF4) length = 4;
    else return 0;
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // No overlong form, no surrogate, nothing past U+10FFFF.
    if (c == 0xE0 && byte(at + 1) < 0xA0) return 0;
    if (c == 0xED && byte(at + 1) >= 0xA0) return 0;
    if (c == 0xF0 && byte(at + 1) < 0x90) return 0;
    if (c == 0xF4 && byte(at + 1) >= 0x90) return 0;
    return length;
}

}  // namespace

std::string TerminalText(const std::string& text) {
    std::string out;
    const auto escape = [&](uint32_t code) {
        // A backslash, 'u', four hex digits and the terminator take 7 bytes; the largest code
        // passed in is U+2069.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
        out += escaped;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char c = byte(at);
        if (c == '\r') {
            ++at;
        } else if (c == '\n') {
            out += ' ';
            ++at;
        } else if (c < 0x20 || c == 0x7F) {
            escape(c);
            ++at;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++at;
        } else if (const std::size_t length = CharacterLength(text, at); length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is consumed, so the next is judged afresh: E2 41 gives U+FFFD and then
            // 'A'.
            ++at;
        } else if (c == 0xC2 && byte(at + 1) <= 0x9F) {
            escape(byte(at + 1));  // C1 controls, U+0080 to U+009F
            at += 2;
        } else if (c == 0xE2 && byte(at + 1) == 0x80 && byte(at + 2) >= 0xA8 && byte(at + 2) <= 0xAE) {
            escape(0x2000 + (byte(at + 2) & 0x3F));  // U+2028 to U+202E: line breaks, embeddings, overrides
            at += 3;
        } else if (c == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) >= 0xA6 && byte(at + 2) <= 0xA9) {
            escape(0x2040 + (byte(at + 2) & 0x3F));  // the isolates, U+2066 to U+2069
            at += 3;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace qor::qorvat
