// A file that the companion reads whole: the snapshot, the e-books codes.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace qor::qorvat {

// The file's bytes as they are; none when it cannot be opened. The caller
// says what the file is for, in its own words.
inline std::optional<std::string> ReadFileText(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Read at its size in one piece: a snapshot's tens of megabytes are held once, not twice.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size <= 0 || !in) {
        in.clear();
        in.seekg(0);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    if (in.gcount() != size) return std::nullopt;
    return text;
}

}  // namespace qor::qorvat
