#include "journal/password_scrub.h"

namespace qor::journal {
namespace {

constexpr std::string_view kHidden = "***";

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}

bool KeyAt(std::string_view text, std::size_t at, std::string_view key) {
    if (at + key.size() > text.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((static_cast<unsigned char>(text[at + i]) | 0x20) != (static_cast<unsigned char>(key[i]) | 0x20)) return false;
    return StandsAlone(text, at, key.size());
}

// Where the value that starts at "at" ends: past its closing brace, else at
// the ';', quote or line end after it (a brace never closed runs to the line end).
std::size_t ValueEnd(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '{') {
        for (std::size_t j = at + 1; j < text.size(); ++j) {
            if (text[j] == '\n' || text[j] == '\r') return j;
            if (text[j] != '}') continue;
            if (j + 1 < text.size() && text[j + 1] == '}') {
                ++j;
                continue;
            }
            return j + 1;
        }
        return text.size();
    }
    const std::size_t end = text.find_first_of(";\"'\r\n", at);
    return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

bool StandsAlone(std::string_view text, std::size_t at, std::size_t length) {
    return (at == 0 || !IsWordChar(text[at - 1])) && (at + length >= text.size() || !IsWordChar(text[at + length]));
}

std::string ScrubPasswords(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t keyLength = 0;
        if (KeyAt(text, i, "PWD")) keyLength = 3;
        else if (KeyAt(text, i, "PASSWORD")) keyLength = 8;
        else continue;
        std::size_t j = i + keyLength;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        if (j == text.size() || text[j] != '=') continue;
        ++j;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        const std::size_t end = ValueEnd(text, j);
        if (end == j) continue;  // an empty password hides nothing
        out.append(text.substr(copied, j - copied)).append(kHidden);
        copied = end;
        i = end - 1;
    }
    return out.append(text.substr(copied));
}

}  // namespace qor::journal
