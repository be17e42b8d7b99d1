#include "journal/password_scrub.h"

namespace qor::journal {
namespace {

constexpr std::string_view kHidden = "***";

bool IsAsciiWordChar(unsigned char u) {
    return u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}

// A secret beside a Greek letter is part of a Greek word, so for a bare
// secret every byte of a UTF-8 sequence counts as a letter.
bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || IsAsciiWordChar(u);
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// A key counts unless an ASCII letter, digit or '_' stands right before it:
// a Greek word or a typographic quote before PWD= still leaves a key there,
// OLDPWD= does not.
bool KeyAt(std::string_view text, std::size_t at, std::string_view key) {
    if (at + key.size() > text.size()) return false;
    if (at > 0 && IsAsciiWordChar(static_cast<unsigned char>(text[at - 1]))) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((static_cast<unsigned char>(text[at + i]) | 0x20) != (static_cast<unsigned char>(key[i]) | 0x20)) return false;
    return true;
}

// Past the closing character of a value that opened with text[at] and
// closes with "close", where the closing character twice stands for one; a
// value never closed runs to the line end.
std::size_t ClosedValueEnd(std::string_view text, std::size_t at, char close) {
    for (std::size_t j = at + 1; j < text.size(); ++j) {
        if (IsLineEnd(text[j])) return j;
        if (text[j] != close) continue;
        if (j + 1 < text.size() && text[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return text.size();
}

// Where the value that starts at "at" ends. A blank or a quote inside a bare
// value does not end it: a password may hold either, and hiding too much is
// the safe side.
std::size_t ValueEnd(std::string_view text, std::size_t at) {
    if (at < text.size()) {
        if (text[at] == '{') return ClosedValueEnd(text, at, '}');
        if (text[at] == '"' || text[at] == '\'') return ClosedValueEnd(text, at, text[at]);
    }
    std::size_t end = at;
    while (end < text.size() && text[end] != ';' && !IsLineEnd(text[end])) ++end;
    return end;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
        while (j < text.size() && IsBlank(text[j])) ++j;
        if (j == text.size() || text[j] != '=') continue;
        ++j;
        while (j < text.size() && IsBlank(text[j])) ++j;
        const std::size_t end = ValueEnd(text, j);
        if (end == j) continue;  // an empty password hides nothing
        out.append(text.substr(copied, j - copied)).append(kHidden);
        copied = end;
        i = end - 1;
    }
    return out.append(text.substr(copied));
}

}  // namespace qor::journal
