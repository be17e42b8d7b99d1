/*
 * Checks UTF-8 and writes text as JSON, with a hex form for bytes that a JSON string cannot carry.
 * JsonTextOrBytes picks between the two forms by IsWellFormedUtf8, and BytesOfHex turns the hex
 * back into the same bytes.
 */
#include "json/json_text.h"

namespace qor::qorvat {
namespace {

constexpr const char* kHex = "0123456789abcdef";

void AppendHexByte(unsigned char byte, std::string& out) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

std::optional<unsigned char> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read without a check, so at must lie inside the text.
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // A narrower second byte shuts out overlong forms, surrogates and code points past U+10FFFF:
    // ED A0 80 would be U+D800, and fails because A0 is above 9F.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    // Must come before the reads below, which would otherwise run past the end of a sequence cut
    // short.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

bool IsWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string JsonQuoted(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (const char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out += "\\u00";
            AppendHexByte(u, out);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonTextOrBytes(std::string_view text) {
    if (IsWellFormedUtf8(text)) return JsonQuoted(text);
    std::string out = "{\"bytes\":\"";
    // Two digits a byte, plus the closing quote and brace.
    out.reserve(out.size() + 2 * text.size() + 2);
    for (const char c : text) AppendHexByte(static_cast<unsigned char>(c), out);
    return out + "\"}";
}

// Empty hex gives an empty text, not none. "e9" gives the single byte E9: 14 shifted left by four,
// or 9.
std::optional<std::string> BytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const std::optional<unsigned char> high = HexDigitValue(hex[at]), low = HexDigitValue(hex[at + 1]);
        if (!high || !low) return std::nullopt;
        bytes += static_cast<char>((*high << 4) | *low);
    }
    return bytes;
}

}  // namespace qor::qorvat
