/*
 * Splits an ODBC connection string into attributes with their positions, and from these cuts out,
 * collects or names parts of it; a second half masks known secrets in free text. Attributes is the
 * single parser behind StripPasswords, DataSourceOf and PasswordsIn, so the three agree on where a
 * value ends. RedactPasswords passes the text through journal::ScrubPasswords first and hands the
 * result to HideSecrets, which callers can also use alone.
 */
#include "base/redaction.h"

#include "journal/password_scrub.h"

#include <algorithm>

namespace qor::qorvat {
namespace {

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
    // Only a to z change, so the result does not depend on the locale, and the bytes of multi-byte
    // characters pass through untouched.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<Attribute> Attributes(const std::string& s) {
    std::vector<Attribute> out;
    std::size_t i = 0;
    while (i < s.size()) {
        Attribute a{i, i, "", ""};
        const std::size_t equals = s.find('=', i);
        const std::size_t semicolon = s.find(';', i);
        // The ';' has to be weighed against the '='. In "abc;PWD=x" the '=' belongs to the second
        // piece; without this test the key would be read as "ABC;PWD", which IsPasswordKey does
        // not match.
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
                    // A doubled brace has to be tried before the closing one: "{a}}b;c}" gives the
                    // value "a}b;c", its ';' included.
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
            // Anything between the closing brace and the ';' stays out of the value but inside the
            // attribute's range. A brace that is not closed runs to the end of the string.
            const std::size_t next = s.find(';', j);
            a.end = next == std::string::npos ? s.size() : next;
        } else {
            const std::size_t next = s.find(';', j);
            a.end = next == std::string::npos ? s.size() : next;
            a.value = Trimmed(s.substr(j, a.end - j));
        }
        out.push_back(a);
        i = a.end + 1;
    }
    return out;
}

bool IsPasswordKey(const std::string& key) { return key == "PWD" || key == "PASSWORD"; }

}  // namespace

std::string StripPasswords(const std::string& connection) {
    std::string out;
    std::size_t kept = 0;
    for (const Attribute& a : Attributes(connection)) {
        if (!IsPasswordKey(a.key)) continue;
        // For "DSN=a;PWD=x;UID=u" the password attribute spans 6 to 11: "DSN=a;" is copied, kept
        // becomes 12, and the tail "UID=u" follows after the loop.
        out += connection.substr(kept, a.begin - kept);
        // The attribute goes with its own ';'.
        kept = a.end < connection.size() ? a.end + 1 : a.end;
    }
    out += connection.substr(std::min(kept, connection.size()));
    // Removing the last attribute leaves the separator before it: "DSN=a;PWD=x" would end as
    // "DSN=a;". A ';' that already closed the input stays.
    if (!out.empty() && out.back() == ';' && !connection.empty() && connection.back() != ';') out.pop_back();
    return out;
}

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

}  // namespace

std::string RedactPasswords(std::string_view text, const std::vector<std::string>& secrets) {
    return HideSecrets(journal::ScrubPasswords(text), secrets);
}

std::string HideSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out(text);
    for (const std::string& secret : secrets) {
        // find reports an empty string at every position, so an empty secret would scatter masks
        // through the text.
        if (secret.empty()) continue;
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at)) {
            if (journal::StandsAlone(out, at, secret.size())) {
                out.replace(at, secret.size(), kHidden);
                // The search goes on behind the mask, so a secret such as "*" is not looked for in
                // the asterisks just written.
                at += kHidden.size();
            } else {
                ++at;
            }
        }
    }
    return out;
}

}  // namespace qor::qorvat
