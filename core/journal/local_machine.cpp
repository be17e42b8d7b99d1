/*
 * Supplies the journal's stamp and its locked append, once with Windows calls and once with POSIX
 * calls. Both stamps take a single clock reading, derive local time and offset from it, and pass
 * them to one shared formatter. Both appends open the file, wait for an exclusive lock, write at
 * the end, and unlock; a small owner type closes the file on every way out. Failures come back as
 * the name of the call plus the system's error.
 */
#include "journal/local_machine.h"

#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace qor::journal {
namespace {

// offsetMinutes: local time minus UTC.
std::string Iso8601(int year, int month, int day, int hour, int minute, int second, int millis, long offsetMinutes) {
    const char sign = offsetMinutes < 0 ? '-' : '+';
    // Hours and minutes are cut from the positive value: 330 gives 330 / 60 = 5 and 330 % 60 = 30,
    // written as +05:30.
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", year, month, day, hour, minute,
                  second, millis, sign, magnitude / 60, magnitude % 60);
    return text;
}

#ifdef _WIN32

// The first call only measures, the second converts. The length is explicit, so no terminator ends
// up in the result; an empty or unconvertible input gives an empty string.
std::string Utf8(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

// Joins the two 32-bit halves into one count of 100-nanosecond units, so that two times can be
// subtracted.
int64_t Ticks(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

struct OwnedHandle {
    HANDLE handle;
    // Runs after the return value is set, so closing cannot disturb an error number already turned
    // into text.
    ~OwnedHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

#else

struct OwnedDescriptor {
    int fd;
    ~OwnedDescriptor() {
        if (fd >= 0) close(fd);
    }
};

#endif

}  // namespace

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

Stamp StampNow() {
    Stamp stamp;
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    // A minute is 600,000,000 ticks. Local time two hours ahead differs by 72,000,000,000 ticks,
    // which gives 120; taking both times from one reading keeps the difference free of elapsed
    // time.
    const long offset = static_cast<long>((Ticks(local) - Ticks(utc)) / (10'000'000LL * 60));
    stamp.localTime = Iso8601(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                              local.wMilliseconds, offset);
    wchar_t user[257] = {};
    DWORD userLength = 257;
    // GetUserNameW counts the terminator in the length it returns, hence the minus one;
    // GetComputerNameW below does not.
    if (GetUserNameW(user, &userLength) && userLength > 0) stamp.user = Utf8(user, static_cast<int>(userLength - 1));
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerLength = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerLength)) stamp.computer = Utf8(computer, static_cast<int>(computerLength));
    return stamp;
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error) {
    // Append access without general write access makes Windows put each write at the current end
    // of the file. Sharing for writing lets other processes open it too and wait at the lock.
    const OwnedHandle out{CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.handle == INVALID_HANDLE_VALUE) {
        error = "CreateFileW: error " + std::to_string(GetLastError());
        return false;
    }
    // The zeroed structure starts the lock at offset 0, and the maximum length covers whatever the
    // file grows to. Without the fail-immediately flag the call waits for its turn.
    OVERLAPPED whole{};
    if (!LockFileEx(out.handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        error = "LockFileEx: error " + std::to_string(GetLastError());
        return false;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(out.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // Saved before unlocking, since UnlockFileEx may replace the thread's last error.
    const DWORD writeError = GetLastError();
    UnlockFileEx(out.handle, 0, MAXDWORD, MAXDWORD, &whole);
    if (!wrote || written != text.size()) {
        error = "WriteFile: error " + std::to_string(writeError);
        return false;
    }
    return true;
}

#else

Stamp StampNow() {
    Stamp stamp;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same reading as the seconds, so the two cannot straddle a
    // second boundary.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0; tm_gmtoff is in seconds, so 7200 becomes 120
    // minutes.
    stamp.localTime = Iso8601(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec, static_cast<int>(millis), local.tm_gmtoff / 60);
    // The account database is asked first, by effective user id; USER serves only when it has no
    // entry, and without either the name stays empty.
    if (const passwd* entry = getpwuid(geteuid())) stamp.user = entry->pw_name;
    else if (const char* name = std::getenv("USER")) stamp.user = name;
    // The last byte is held back and stays zero, so a truncated host name is still terminated.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) stamp.computer = host;
    return stamp;
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error) {
    // O_APPEND puts every write at the end; the lock keeps a writer that
    // needs more than one write() (a full disk, a signal) from being split.
    const OwnedDescriptor out{open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        error = std::string("open: ") + std::strerror(errno);
        return false;
    }
    // Waits until the lock is free. It is advisory, so it holds back only writers that also call
    // flock.
    if (flock(out.fd, LOCK_EX) != 0) {
        error = std::string("flock: ") + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // Continues where a short write stopped: after 60 of 100 bytes, the next call offers the 40
    // from offset 60. Empty text skips the loop and succeeds.
    while (done < text.size()) {
        const ssize_t n = write(out.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero progress also ends the loop, which could otherwise spin forever. The error text is
        // built before unlocking, which might change errno.
        if (n <= 0) {
            error = std::string("write: ") + std::strerror(errno);
            flock(out.fd, LOCK_UN);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    flock(out.fd, LOCK_UN);
    return true;
}

#endif

}  // namespace qor::journal
