/*
 * Converts strings between UTF-8 and UTF-16 one code point at a time: the public functions decode
 * and check their input, then hand each code point to the append helper for the other encoding.
 * The helpers check nothing themselves, so the decoding loops must refuse surrogates and values
 * above 0x10FFFF first. Bad input ends in an EncodingError, and the output built so far is lost
 * with it.
 */
#include "standin/utf16.h"

#include <cstdint>

namespace qor::standin {
namespace {

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // Taking off 0x10000 leaves at most 20 bits, ten for each surrogate: 0x1F600 becomes 0xF600,
    // which gives 0xD83D and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No code point takes more UTF-16 units than UTF-8 bytes, so this reservation is enough.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        int length;
        char32_t cp;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            throw EncodingError("invalid UTF-8 lead byte");
        }
        // Must come before the loop below, which reads length - 1 bytes past the lead without
        // checking the end.
        if (i + static_cast<std::size_t>(length) > utf8.size()) throw EncodingError("truncated UTF-8 sequence");
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) throw EncodingError("invalid UTF-8 continuation byte");
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by length, with entry 0 as filler. The bytes C0 80 decode to 0, below the 0x80
        // where two bytes begin, and are refused.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length]) throw EncodingError("overlong UTF-8 sequence");
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw EncodingError("invalid code point in UTF-8");
        AppendUtf16(out, cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Only a first guess: a unit from 0x800 up that is no surrogate takes three bytes, and the
    // string then grows.
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                throw EncodingError("unpaired high surrogate in UTF-16");
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            // Skips the low surrogate just used, which would otherwise be met alone and refused.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            throw EncodingError("unpaired low surrogate in UTF-16");
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace qor::standin
