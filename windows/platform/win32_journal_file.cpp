#include "platform/win32_journal_file.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "journal/file_journal.h"
#include "journal/locked_append.h"
#include "platform/journal_rights.h"
#include "platform/site_journal_place.h"
#include "platform/unique_handle.h"

namespace qor::win32 {
namespace {

// Converts in two passes: the first call only measures, the second fills a string of exactly that
// size. Because the length is passed explicitly, no terminator is written or counted. A zero
// length or a failed measurement gives an empty string.
std::string Utf8(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

// Joins the two halves of a FILETIME into one count of 100-nanosecond units, so that two times can
// be subtracted.
int64_t Ticks(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// The whole file, however far it grows: the range Wine's server maps onto an
// fcntl lock from offset 0 to the end, which the POSIX writer takes too.
constexpr DWORD kWholeLow = MAXDWORD, kWholeHigh = MAXDWORD;

class Win32JournalFile : public journal::JournalFile {
public:
    Win32JournalFile(std::filesystem::path file, UniqueHandle handle) : file_(std::move(file)), out_(std::move(handle)) {}

    journal::LockTry TryLock(std::string& error) override {
        OVERLAPPED whole{};
        if (LockFileEx(out_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow, kWholeHigh,
                       &whole)) {
            locked_ = true;
            everLocked_ = true;
            return journal::LockTry::Taken;
        }
        const DWORD code = GetLastError();
        error = SystemErrorText("LockFileEx", code);
        const bool busy = code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING;
        busySeen_ = busySeen_ || busy;
        return busy ? journal::LockTry::Busy : journal::LockTry::Failed;
    }

    // The lock was never taken because another process held it.
    bool HeldByOther() const { return busySeen_ && !everLocked_; }

    // Does nothing unless TryLock succeeded before, so a repeated call is harmless. The range must
    // match the locked one exactly, because UnlockFileEx does not release part of a lock.
    void Unlock() noexcept override {
        if (!locked_) return;
        OVERLAPPED whole{};
        UnlockFileEx(out_.get(), 0, kWholeLow, kWholeHigh, &whole);
        locked_ = false;
    }

    // An empty file is a success with lastByte unset, which also keeps size - 1 from wrapping
    // below zero.
    bool End(uint64_t& size, std::optional<char>& lastByte, std::string& error) override {
        LARGE_INTEGER length{};
        if (!GetFileSizeEx(out_.get(), &length)) {
            error = SystemErrorText("GetFileSizeEx", GetLastError());
            return false;
        }
        size = static_cast<uint64_t>(length.QuadPart);
        lastByte.reset();
        if (size == 0) return true;
        OVERLAPPED at{};
        // The 64-bit position is split over two fields: for a size of 4294967297 the last byte is
        // at 4294967296, giving Offset 0 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>((size - 1) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
        char byte = 0;
        DWORD read = 0;
        if (!ReadFile(out_.get(), &byte, 1, &read, &at) || read != 1) {
            error = SystemErrorText("ReadFile", GetLastError());
            return false;
        }
        lastByte = byte;
        return true;
    }

    // Loops until all of text is written. On failure, the bytes of earlier rounds are already in
    // the file, and CutBack with the size from before the write removes them.
    bool Write(std::string_view text, std::string& error) override {
        std::size_t done = 0;
        while (done < text.size()) {
            // All ones: at the end of the file, wherever another writer left it.
            OVERLAPPED atEnd{};
            atEnd.Offset = MAXDWORD;
            atEnd.OffsetHigh = MAXDWORD;
            // WriteFile takes a 32-bit count, so a round is capped at 1 GiB; a text of 2.5 GiB
            // needs at least three rounds.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(out_.get(), text.data() + done, chunk, &written, &atEnd)) {
                error = SystemErrorText("WriteFile", GetLastError());
                return false;
            }
            // A successful call that wrote nothing would leave done unchanged and repeat this loop
            // forever.
            if (written == 0) {
                error = "WriteFile: " + std::to_string(done) + " of " + std::to_string(text.size()) + " bytes written";
                return false;
            }
            done += written;
        }
        return true;
    }

    // The appending handle has no right to cut the file (a user who may only
    // append is refused that right), so the cut asks for it on its own
    // handle, only now that a write failed; refused, the last-byte look of
    // the next writer keeps the records apart.
    bool CutBack(uint64_t size, std::string& error) override {
        // Sharing for writing is required here, since out_ is still open with append access.
        // OPEN_EXISTING keeps the cut from creating a journal that has vanished meanwhile.
        const UniqueHandle cut = OwnHandle(CreateFileW(file_.c_str(), FILE_WRITE_DATA | SYNCHRONIZE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!cut) {
            error = SystemErrorText("CreateFileW", GetLastError());
            return false;
        }
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(size);
        // SetEndOfFile cuts at the handle's current position, so the pointer has to be moved
        // first.
        if (!SetFilePointerEx(cut.get(), to, nullptr, FILE_BEGIN) || !SetEndOfFile(cut.get())) {
            error = SystemErrorText("SetEndOfFile", GetLastError());
            return false;
        }
        return true;
    }

private:
    std::filesystem::path file_;
    UniqueHandle out_;
    bool locked_ = false;
    bool busySeen_ = false, everLocked_ = false;
};

// Why CreateFileW refused a place, in the record's words.
journal::PlaceFailure OpenFailure(DWORD code, const std::filesystem::path& file) {
    switch (code) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return journal::PlaceFailure::Held;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME: return journal::PlaceFailure::NotFound;
        case ERROR_ACCESS_DENIED:
            // Denied a file that is there; where none is, the folder would
            // not let one be made: no journal there at all.
            return GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES ? journal::PlaceFailure::NotFound
                                                                                : journal::PlaceFailure::Denied;
        default: return journal::PlaceFailure::Failed;
    }
}

// A journal where every user's runs meet, judged on the handle that will
// append to it: a disk file, never a pipe or a device that another process
// answers, and one whose owner and rights let no user rewrite it.
std::string Untrusted(HANDLE handle, bool existed) {
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) return "not a disk file (GetFileType: " + std::to_string(type) + ")";
    if (!existed) return {};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (code != ERROR_SUCCESS) return SystemErrorText("GetSecurityInfo", code);
    const UniqueLocal<void> owned(descriptor);
    return OthersWhoMayRewrite(descriptor);
}

std::unique_ptr<Win32JournalFile> OpenWin32JournalFile(const std::filesystem::path& file, NewJournalRights rights,
                                                       journal::PlaceError& error) {
    // Where every user's runs meet, a journal made here gets the rights the
    // package gives the one it installs, so that users can append to it
    // whoever ran first; elsewhere it takes its folder's, so that a user's
    // own journal stays as private as the folder. The descriptor applies
    // only to a file this call creates: an existing journal keeps its rights.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const wchar_t* const sddl = NewJournalSddl(rights);
    if (sddl && !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        error = {journal::PlaceFailure::Failed,
                 SystemErrorText("ConvertStringSecurityDescriptorToSecurityDescriptorW", GetLastError())};
        return nullptr;
    }
    const UniqueLocal<void> ownedDescriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const bool shared = rights == NewJournalRights::Package;
    // A pipe's server never gets to act as this runner: identification only.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (shared ? SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION : 0);
    UniqueHandle handle = OwnHandle(CreateFileW(file.c_str(), kJournalAccess | (shared ? READ_CONTROL : 0),
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                descriptor ? &attributes : nullptr, OPEN_ALWAYS, flags, nullptr));
    const DWORD code = GetLastError();
    if (!handle) {
        error = {OpenFailure(code, file), SystemErrorText("CreateFileW", code)};
        return nullptr;
    }
    if (shared) {
        if (std::string why = Untrusted(handle.get(), code == ERROR_ALREADY_EXISTS); !why.empty()) {
            error = {journal::PlaceFailure::Refused, std::move(why)};
            return nullptr;
        }
    }
    return std::make_unique<Win32JournalFile>(file, std::move(handle));
}

}  // namespace

journal::Stamp JournalStamp() {
    journal::Stamp stamp;
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    // Both times describe the same instant, so their difference is the zone's offset, in minutes.
    // Local 14:00 against 12:00 UTC is 72,000,000,000 ticks, divided by 600,000,000 gives 120;
    // west of UTC the result is negative.
    const long offset = static_cast<long>((Ticks(local) - Ticks(utc)) / (10'000'000LL * 60));
    stamp.localTime = journal::LocalTimeText(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                             local.wSecond, local.wMilliseconds, offset);
    wchar_t user[257] = {};
    DWORD userLength = 257;
    // GetUserNameW counts the terminator in the length it returns, hence the minus one;
    // GetComputerNameW below does not. If either call fails, its field keeps its default.
    if (GetUserNameW(user, &userLength) && userLength > 0) stamp.user = Utf8(user, static_cast<int>(userLength - 1));
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerLength = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerLength)) stamp.computer = Utf8(computer, static_cast<int>(computerLength));
    return stamp;
}

// With a system text the result reads like "CreateFileW: Access is denied. (5)"; without one it is
// "CreateFileW: (5)". Inserts are ignored because no arguments are passed for them.
std::string SystemErrorText(const char* call, DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Takes ownership before the string work below, which can throw when memory runs out.
    const UniqueLocal<wchar_t> ownedBuffer(buffer);
    std::string text = length > 0 ? Utf8(buffer, static_cast<int>(length)) : std::string();
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return std::string(call) + ": " + (text.empty() ? "" : text + " ") + "(" + std::to_string(code) + ")";
}

const wchar_t* NewJournalSddl(NewJournalRights rights) {
    return rights == NewJournalRights::Package ? kJournalRightsSddl : nullptr;
}

std::unique_ptr<journal::JournalFile> OpenJournalFile(const std::filesystem::path& file, NewJournalRights rights,
                                                      journal::PlaceError& error) {
    return OpenWin32JournalFile(file, rights, error);
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, NewJournalRights rights,
                       journal::PlaceError& error) {
    const std::unique_ptr<Win32JournalFile> out = OpenWin32JournalFile(file, rights, error);
    if (!out) return false;
    if (journal::AppendLocked(*out, text, journal::LockPatience{}, error.text)) return true;
    error.why = out->HeldByOther() ? journal::PlaceFailure::Held : journal::PlaceFailure::Failed;
    return false;
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, NewJournalRights rights,
                       std::string& error) {
    journal::PlaceError why;
    const bool written = AppendWholeRecord(file, text, rights, why);
    error = std::move(why.text);
    return written;
}

}  // namespace qor::win32
