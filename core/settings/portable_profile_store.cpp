/*
 * Reads or writes one key by loading the whole file and leaving the search or change to
 * ReadProfileValue and WriteProfileValue; a write then stores the whole text back. Nothing is
 * cached between calls, so each one sees the file as it stands.
 */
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
    // Only the input stream is tested: an empty file sets failbit on content, yet is a good read
    // that returns an empty string.
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return content.str();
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
    // One place is kept for the closing NUL, so size 4 leaves room for three characters. Zero must
    // leave first, or the subtraction would wrap round to a huge room.
    if (bufferSize == 0) return {};
    const std::size_t room = bufferSize - 1;
    // Like the Windows call, the default loses its trailing blanks.
    std::string fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    fallback = FirstCharacters(fallback, room);

    const std::optional<std::string> content = ReadWholeFile(NativePath(filePath));
    if (!content) return fallback;
    const std::optional<std::string> value = ReadProfileValue(*content, section, key);
    // A line "key=" holds an empty value and gives an empty string, not the fallback.
    return value ? FirstCharacters(*value, room) : fallback;
}

bool PortableProfileStore::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                       const std::string& filePath) {
    const std::filesystem::path path = NativePath(filePath);
    std::string content;
    try {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            const std::optional<std::string> existing = ReadWholeFile(path);
            if (!existing) return false;  // a folder or something else that is no text file
            content = *existing;
        }
    } catch (const std::exception&) {
        return false;
    }
    const std::string text = WriteProfileValue(content, section, key, value);

    // Opening with trunc empties the file at once, so the new text has to be complete before this
    // line.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in the result.
    out.close();
    return !out.fail();
}

}  // namespace qor::settings
