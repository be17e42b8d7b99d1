/*
 * Turns bytes into padded Base64 and back, both ways through a 24-bit group that is three bytes on
 * one side and four 6-bit indices into kAlphabet on the other. The encoder appends to what the
 * caller's string already holds; the decoder gives either all the bytes or nothing.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace qor::qorvat {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

void AppendBase64(std::string_view bytes, std::string& out) {
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // Each char goes through unsigned char first: a negative one would be sign-extended and
        // overwrite the bits of its neighbours.
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                               static_cast<unsigned char>(bytes[at + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3F];
    }
    const std::size_t rest = bytes.size() - at;
    if (rest == 0) return;
    // A single byte 0x4D makes the group 0x4D0000, whose top indices 19 and 16 give "TQ==".
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    if (rest == 2) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
}

std::optional<std::string> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        // Padding counts only in the last group; an '=' anywhere earlier reaches ValueOf, gets -1
        // and refuses the text.
        const std::size_t padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=') : 0;
        if (padding == 1 && text[at + 2] == '=') return std::nullopt;
        std::array<int, 4> v{};
        for (std::size_t i = 0; i < 4 - padding; ++i)
            if ((v[i] = ValueOf(text[at + i])) < 0) return std::nullopt;
        // Padded places stay 0 in v. "TR==" gives 0x4D1000, whose low 16 bits are not 0, so it is
        // refused below.
        const uint32_t group = static_cast<uint32_t>(v[0]) << 18 | static_cast<uint32_t>(v[1]) << 12 |
                               static_cast<uint32_t>(v[2]) << 6 | static_cast<uint32_t>(v[3]);
        out += static_cast<char>(group >> 16);
        if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
        // Bits past the last byte must be 0, so that each text has one form.
        if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return std::nullopt;
    }
    return out;
}

}  // namespace qor::qorvat
