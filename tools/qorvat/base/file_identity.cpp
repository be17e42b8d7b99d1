/*
 * Decides whether two paths name one file by asking the system for each file's identity, and by
 * comparing resolved paths only when neither gives one. WrittenOver applies that test to a list of
 * named files, and WouldWriteOver words the refusal for the file it found.
 */
#include "base/file_identity.h"

#include <filesystem>

#include "base/file_problem.h"
#include "base/terminal_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace qor::qorvat {
namespace {

// Both numbers are needed: a file number is unique only within its own device or volume.
struct Identity {
    unsigned long long device = 0;
    unsigned long long file = 0;
    bool operator==(const Identity&) const = default;
};

// The system's name of an existing file; nullopt when there is none (or it
// cannot be opened to be asked).
std::optional<Identity> IdentityOf(const std::string& path) {
#ifdef _WIN32
    // Opened for no access at all, and folders too: only the identity is asked.
    const HANDLE handle = CreateFileW(std::filesystem::path(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return Identity{info.dwVolumeSerialNumber,
                    (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat info {};
    // stat follows symbolic links, so a link and its target get the same identity.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
#endif
}

// The path is made absolute first because weakly_canonical resolves only the leading part that
// exists; a relative name with no existing part would stay relative and never equal its absolute
// spelling. If resolving fails, the unresolved full path is compared instead.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, failed), failed);
    return failed ? std::filesystem::path(FullPath(path)) : full.lexically_normal();
}

}  // namespace

// An empty name matches nothing, not even another empty one, so options left out can be passed in
// as they are.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    const std::optional<Identity> first = IdentityOf(a);
    const std::optional<Identity> second = IdentityOf(b);
    if (first && second) return *first == *second;
    // One exists and the other does not: two files, whatever the spelling.
    if (first || second) return false;
    return Resolved(a) == Resolved(b);
}

std::optional<NamedFile> WrittenOver(const std::string& written, const std::vector<NamedFile>& named) {
    for (const NamedFile& file : named)
        if (SameFile(written, file.path)) return file;
    return std::nullopt;
}

std::string WouldWriteOver(const std::string& what, const std::string& path, const NamedFile& named,
                           const std::string& instead) {
    return what + " " + TerminalText(FullPath(path)) + " is the file that " + named.option +
           " names; it is never written over (not even with --replace): " + instead;
}

}  // namespace qor::qorvat
