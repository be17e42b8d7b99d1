/*
 * Finds out why a file cannot be read or written and words it, from what the file system shows and
 * from the errno of a failed call. CannotBeRead relies on UnreadableBecause, which really opens
 * the file, while Unwritable looks only at folders and leaves the wording to CannotBeWritten.
 */
#include "base/file_problem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/terminal_text.h"

namespace qor::qorvat {

std::string FullPath(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), failed);
    if (failed) return path;
    // "/night/." as "/night", not "/night/".
    const std::filesystem::path normal = full.lexically_normal();
    // "/night/." normalises to "/night/", which has no file name, so its parent "/night" is taken;
    // the root has no relative path and stays as it is.
    return (normal.has_filename() || !normal.has_relative_path() ? normal : normal.parent_path()).string();
}

std::string UnreadableBecause(const std::string& path) {
    std::error_code ignored;
    // Asked before opening, since on POSIX systems opening a folder for reading can succeed.
    if (std::filesystem::is_directory(std::filesystem::path(path), ignored)) return "it is a folder";
    // Cleared so that a value found after the open comes from it and not from an earlier call.
    errno = 0;
#ifdef _WIN32
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(std::filesystem::path(path).c_str(), L"rb"),
                                                               &std::fclose);
#else
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
#endif
    if (file) return "";
    return errno != 0 ? std::strerror(errno) : "it cannot be opened";
}

std::string CannotBeRead(const std::string& what, const std::string& path) {
    const std::string why = UnreadableBecause(path);
    return what + " " + TerminalText(FullPath(path)) + " cannot be read: " + (why.empty() ? "it cannot be opened" : why);
}

// systemError is passed in because the file system calls made here could change errno before it is
// used.
std::string CannotBeWritten(const std::string& what, const std::string& path, int systemError) {
    const std::string head = what + " " + TerminalText(FullPath(path)) + " cannot be written: ";
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(FullPath(path)).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ignored))
        return head + "its folder " + TerminalText(folder.string()) + " does not exist";
    if (std::filesystem::is_directory(std::filesystem::path(path), ignored)) return head + "it is a folder";
    return head + (systemError != 0 ? std::strerror(systemError) : "the system gave no reason");
}

std::optional<std::string> Unwritable(const std::string& what, const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(FullPath(path)).parent_path();
    if ((!folder.empty() && !std::filesystem::is_directory(folder, ignored)) ||
        std::filesystem::is_directory(std::filesystem::path(path), ignored))
        return CannotBeWritten(what, path, 0);
    return std::nullopt;
}

}  // namespace qor::qorvat
