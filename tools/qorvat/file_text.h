// A file that the companion reads whole: the snapshot, the e-books codes.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace qor::companion {

// The file's bytes as they are; none when it cannot be opened. The caller
// says what the file is for, in its own words.
inline std::optional<std::string> ReadFileText(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qor::companion
