#include "settings/profile_text.h"

namespace qor::settings {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without its blanks at both ends, as a view: every line is trimmed
// several times on each read and write, so no copy is made for it.
std::string_view TrimView(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::optional<std::string_view> SectionView(std::string_view line) {
    const std::string_view trimmed = TrimView(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.rfind(']');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return TrimView(trimmed.substr(1, close - 1));
}

// Where the section's header line is, or lines.size() when it is absent.
std::size_t FindSection(const std::vector<ProfileLine>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string_view> name = SectionView(lines[i].content);
        if (name && SameName(*name, section)) return i;
    }
    return lines.size();
}

// The line after the section's last line (the next header, or the end).
std::size_t SectionEnd(const std::vector<ProfileLine>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && !SectionView(lines[i].content)) ++i;
    return i;
}

std::string LineEnding(const std::vector<ProfileLine>& lines) {
    for (const ProfileLine& line : lines)
        if (!line.terminator.empty()) return line.terminator;
    return "\r\n";
}

// Gives the file's last line, which has none, a line ending. A line that
// ends in a stray CR keeps it only with CR LF after it: with a bare LF the
// CR would be read as part of the ending and the line would lose it.
void Terminate(ProfileLine& line, const std::string& eol) {
    if (!line.terminator.empty()) return;
    line.terminator = !line.content.empty() && line.content.back() == '\r' ? "\r\n" : eol;
}

}  // namespace

std::string TrimProfileBlanks(std::string_view text) { return std::string(TrimView(text)); }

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
    const std::optional<std::string_view> name = SectionView(line);
    if (!name) return std::nullopt;
    return std::string(*name);
}

std::optional<ProfileEntry> EntryOf(std::string_view line) {
    const std::string_view trimmed = TrimView(line);
    if (trimmed.empty() || SectionView(trimmed)) return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return ProfileEntry{std::string(trimmed), "", false};
    return ProfileEntry{std::string(TrimView(trimmed.substr(0, equals))), std::string(TrimView(trimmed.substr(equals + 1)))};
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

std::optional<std::string> ReadProfileValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::vector<ProfileLine> lines = SplitProfileLines(text);
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::optional<ProfileEntry> entry = EntryOf(lines[i].content);
        if (!entry || !SameName(entry->key, key)) continue;
        if (!entry->hasValue) return std::nullopt;
        return WithoutQuotes(entry->value);
    }
    return std::nullopt;
}

std::string WriteProfileValue(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value) {
    std::vector<ProfileLine> lines = SplitProfileLines(text);
    const std::string eol = LineEnding(lines);
    const std::string newEntry = std::string(key) + "=" + std::string(value);

    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        if (!lines.empty()) Terminate(lines.back(), eol);
        lines.push_back({"[" + std::string(section) + "]", eol});
        lines.push_back({newEntry, eol});
        return JoinProfileLines(lines);
    }
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::optional<ProfileEntry> entry = EntryOf(lines[i].content);
        if (entry && SameName(entry->key, key)) {
            lines[i].content = entry->key + "=" + std::string(value);
            return JoinProfileLines(lines);
        }
    }
    // After the section's last entry, so that blank lines before the next
    // section stay where they are.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < end; ++i)
        if (!TrimView(lines[i].content).empty()) after = i;
    Terminate(lines[after], eol);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), ProfileLine{newEntry, eol});
    return JoinProfileLines(lines);
}

}  // namespace qor::settings
