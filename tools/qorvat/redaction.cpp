/*
 * Finds passwords in connection strings and in free text, and cuts or masks them. Attributes
 * splits a connection string into keys and values, and StripPasswords, DataSourceOf and
 * PasswordsIn work on its pieces. RedactPasswords takes any text instead: it first masks what
 * follows a password key, then the secrets it was given, where they stand as whole words.
 */
#include "redaction.h"

#include <algorithm>

namespace qor::companion {
namespace {

// The offsets point into the string that was split, so that a caller can cut an attribute out of
// it; key and value are cleaned copies and may differ from the text between them.
struct Attribute {
    std::size_t begin;  // first character of the key
    std::size_t end;    // one past the value (at the ';' or the end)
    std::string key;    // trimmed, upper-cased
    std::string value;  // as the driver reads it
};

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Splits at each ';' outside a braced value, in which "}}" stands for one '}'.
// "DSN=a;PWD={x;y}}z};" gives DSN with "a", and PWD with "x;y}z", begin 6 and end 18.
std::vector<Attribute> Attributes(const std::string& s) {
    std::vector<Attribute> out;
    std::size_t i = 0;
    while (i < s.size()) {
        Attribute a{i, i, "", ""};
        const std::size_t equals = s.find('=', i);
        const std::size_t semicolon = s.find(';', i);
        // Without the test for an earlier ';', "x;PWD=1" would be read as one key "X;PWD", and its
        // password would go unnoticed.
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            // A piece without a value: kept, skipped over.
            a.end = semicolon == std::string::npos ? s.size() : semicolon;
            i = a.end + 1;
            continue;
        }
        a.key = Upper(Trimmed(s.substr(i, equals - i)));
        std::size_t j = equals + 1;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        if (j < s.size() && s[j] == '{') {
            ++j;
            while (j < s.size()) {
                if (s[j] == '}') {
                    if (j + 1 < s.size() && s[j + 1] == '}') {
                        a.value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                a.value += s[j++];
            }
            // Text between the closing brace and the ';' is no part of the value but lies within
            // the attribute, so StripPasswords cuts it as well.
            const std::size_t next = s.find(';', j);
            a.end = next == std::string::npos ? s.size() : next;
        } else {
            const std::size_t next = s.find(';', j);
            a.end = next == std::string::npos ? s.size() : next;
            a.value = Trimmed(s.substr(j, a.end - j));
        }
        out.push_back(a);
        // May stand one past the size after the last attribute, which ends the loop.
        i = a.end + 1;
    }
    return out;
}

bool IsPasswordKey(const std::string& key) { return key == "PWD" || key == "PASSWORD"; }

}  // namespace

// Copies the stretches between password attributes unchanged, so the rest keeps its case, spacing
// and order: "DSN=a;PWD=x;UID=b" gives "DSN=a;UID=b".
std::string StripPasswords(const std::string& connection) {
    std::string out;
    std::size_t kept = 0;
    for (const Attribute& a : Attributes(connection)) {
        if (!IsPasswordKey(a.key)) continue;
        out += connection.substr(kept, a.begin - kept);
        // The attribute goes with its own ';'.
        kept = a.end < connection.size() ? a.end + 1 : a.end;
    }
    out += connection.substr(std::min(kept, connection.size()));
    // Cutting the last attribute leaves the ';' before it: "DSN=a;PWD=x" comes here as "DSN=a;"
    // and leaves as "DSN=a". A string that ended in ';' itself keeps it.
    if (!out.empty() && out.back() == ';' && !connection.empty() && connection.back() != ';') out.pop_back();
    return out;
}

// A DSN goes before a server, and of a repeated key the last value counts. "SERVER=s;DATABASE=d"
// gives "s/d"; with none of these keys the result is empty.
std::string DataSourceOf(const std::string& connection) {
    std::string source, server, database;
    for (const Attribute& a : Attributes(connection)) {
        if (a.key == "DSN") source = a.value;
        else if (a.key == "SERVER" || a.key == "HOST") server = a.value;
        else if (a.key == "DATABASE" || a.key == "DB") database = a.value;
    }
    if (source.empty()) source = server;
    if (database.empty()) return source;
    return source.empty() ? database : source + "/" + database;
}

std::vector<std::string> PasswordsIn(const std::string& connection) {
    std::vector<std::string> out;
    for (const Attribute& a : Attributes(connection))
        if (IsPasswordKey(a.key) && !a.value.empty()) out.push_back(a.value);
    return out;
}

namespace {

constexpr std::string_view kHidden = "***";

// Letters (UTF-8 ones included), digits and '_': what a word is made of.
bool IsWordChar(char c) {
    // Where char is signed, UTF-8 bytes beyond ASCII are negative and would fail the test for 0x80
    // without the cast.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}

// Keeps a short secret from blotting out parts of other words: "a1" stands alone in "(a1)" but not
// in "data1".
bool StandsAlone(std::string_view text, std::size_t at, std::size_t length) {
    return (at == 0 || !IsWordChar(text[at - 1])) && (at + length >= text.size() || !IsWordChar(text[at + length]));
}

// Setting bit 0x20 folds the case of ASCII letters, which is enough for keys made of letters
// alone. The test for a whole word keeps "MYPWD" and "PWD2" from matching PWD.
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

// Replaces only the value, so that the key and its spacing stay readable: "PWD = x;UID=a" becomes
// "PWD = ***;UID=a". "copied" marks how much of the text is already in the output.
std::string HideAttributeValues(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t keyLength = 0;
        if (KeyAt(text, i, "PWD")) keyLength = 3;
        else if (KeyAt(text, i, "PASSWORD")) keyLength = 8;
        else continue;
        std::size_t j = i + keyLength;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        // A key word with no '=' after it is plain prose, as in "password is missing", and stays.
        if (j == text.size() || text[j] != '=') continue;
        ++j;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        const std::size_t end = ValueEnd(text, j);
        if (end == j) continue;  // an empty password hides nothing
        out.append(text.substr(copied, j - copied)).append(kHidden);
        copied = end;
        // The loop's own step then lands on the value's end; end is greater than j here, so this
        // cannot wrap below zero.
        i = end - 1;
    }
    return out.append(text.substr(copied));
}

}  // namespace

// The secrets are compared byte by byte, case included. They catch a password that a message
// repeats without its key, which the first pass cannot see.
std::string RedactPasswords(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out = HideAttributeValues(text);
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at)) {
            if (StandsAlone(out, at, secret.size())) {
                out.replace(at, secret.size(), kHidden);
                // Goes on behind the mask: a secret that is itself "***" would otherwise be found
                // in its own replacement without end.
                at += kHidden.size();
            } else {
                // One character only, so that an occurrence overlapping the rejected one is still
                // tried.
                ++at;
            }
        }
    }
    return out;
}

}  // namespace qor::companion
