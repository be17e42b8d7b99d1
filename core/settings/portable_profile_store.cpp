#include "settings/portable_profile_store.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "settings/profile_text.h"

namespace qor::settings {
namespace {

// The whole file, or nullopt when there is no readable file at the path.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return content.str();
}

// Where the section's header line is, or lines.size() when it is absent.
std::size_t FindSection(const std::vector<ProfileLine>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string> name = SectionName(lines[i].content);
        if (name && SameName(*name, section)) return i;
    }
    return lines.size();
}

// The line after the section's last line (the next header, or the end).
std::size_t SectionEnd(const std::vector<ProfileLine>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && !SectionName(lines[i].content)) ++i;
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

std::filesystem::path PortableProfileStore::NativePath(const std::string& path) {
    std::string native = path;
    if (std::filesystem::path::preferred_separator == '/')
        for (char& c : native)
            if (c == '\\') c = '/';
    return std::filesystem::path(native);
}

std::string PortableProfileStore::GetString(const std::string& section, const std::string& key,
                                            const std::string& defaultValue, std::size_t bufferSize,
                                            const std::string& filePath) {
    if (bufferSize == 0) return {};
    const std::size_t room = bufferSize - 1;
    // Like the Windows call, the default loses its trailing blanks.
    std::string fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    fallback = FirstCharacters(fallback, room);

    const std::optional<std::string> content = ReadWholeFile(NativePath(filePath));
    if (!content) return fallback;
    const std::vector<ProfileLine> lines = SplitProfileLines(*content);
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) return fallback;
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::optional<ProfileEntry> entry = EntryOf(lines[i].content);
        if (!entry || !SameName(entry->key, key)) continue;
        if (!entry->hasValue) return fallback;
        return FirstCharacters(WithoutQuotes(entry->value), room);
    }
    return fallback;
}

bool PortableProfileStore::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                       const std::string& filePath) {
    const std::filesystem::path path = NativePath(filePath);
    std::vector<ProfileLine> lines;
    try {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            const std::optional<std::string> content = ReadWholeFile(path);
            if (!content) return false;  // a folder or something else that is no text file
            lines = SplitProfileLines(*content);
        }
    } catch (const std::exception&) {
        return false;
    }
    const std::string eol = LineEnding(lines);
    const std::string newEntry = key + "=" + value;

    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        if (!lines.empty()) Terminate(lines.back(), eol);
        lines.push_back({"[" + section + "]", eol});
        lines.push_back({newEntry, eol});
    } else {
        const std::size_t end = SectionEnd(lines, header);
        bool replaced = false;
        for (std::size_t i = header + 1; i < end && !replaced; ++i) {
            const std::optional<ProfileEntry> entry = EntryOf(lines[i].content);
            if (entry && SameName(entry->key, key)) {
                lines[i].content = entry->key + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last entry, so that blank lines before the
            // next section stay where they are.
            std::size_t after = header;
            for (std::size_t i = header + 1; i < end; ++i)
                if (!TrimProfileBlanks(lines[i].content).empty()) after = i;
            Terminate(lines[after], eol);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), ProfileLine{newEntry, eol});
        }
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = JoinProfileLines(lines);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

}  // namespace qor::settings
