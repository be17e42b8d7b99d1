#include "settings/profile_text.h"

namespace qor::settings {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string TrimProfileBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::vector<ProfileLine> SplitProfileLines(std::string_view text) {
    std::vector<ProfileLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), ""});
            break;
        }
        const bool crlf = lf > start && text[lf - 1] == '\r';
        const std::size_t contentEnd = crlf ? lf - 1 : lf;
        lines.push_back({std::string(text.substr(start, contentEnd - start)), crlf ? "\r\n" : "\n"});
        start = lf + 1;
    }
    return lines;
}

std::string JoinProfileLines(const std::vector<ProfileLine>& lines) {
    std::string text;
    for (const ProfileLine& line : lines) text += line.content + line.terminator;
    return text;
}

std::optional<std::string> SectionName(std::string_view line) {
    const std::string trimmed = TrimProfileBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.rfind(']');
    if (close == std::string::npos || close == 0) return std::nullopt;
    return TrimProfileBlanks(std::string_view(trimmed).substr(1, close - 1));
}

std::optional<ProfileEntry> EntryOf(std::string_view line) {
    const std::string trimmed = TrimProfileBlanks(line);
    if (trimmed.empty() || SectionName(trimmed)) return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return ProfileEntry{trimmed, "", false};
    return ProfileEntry{TrimProfileBlanks(std::string_view(trimmed).substr(0, equals)),
                        TrimProfileBlanks(std::string_view(trimmed).substr(equals + 1))};
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string WithoutQuotes(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string FirstCharacters(const std::string& text, std::size_t maxCharacters) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (count == maxCharacters) return text.substr(0, pos);
        // Skip the continuation bytes of one UTF-8 sequence.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        ++count;
    }
    return text;
}

}  // namespace qor::settings
