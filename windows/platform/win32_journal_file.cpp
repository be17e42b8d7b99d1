#include "platform/win32_journal_file.h"

#include <windows.h>

#include <cstdint>

#include "journal/file_journal.h"

namespace qor::win32 {
namespace {

std::string Utf8(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}

int64_t Ticks(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

struct OwnedHandle {
    HANDLE handle;
    explicit OwnedHandle(HANDLE owned) : handle(owned) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

journal::Stamp JournalStamp() {
    journal::Stamp stamp;
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    const long offset = static_cast<long>((Ticks(local) - Ticks(utc)) / (10'000'000LL * 60));
    stamp.localTime = journal::LocalTimeText(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                             local.wSecond, local.wMilliseconds, offset);
    wchar_t user[257] = {};
    DWORD userLength = 257;
    if (GetUserNameW(user, &userLength) && userLength > 0) stamp.user = Utf8(user, static_cast<int>(userLength - 1));
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerLength = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerLength)) stamp.computer = Utf8(computer, static_cast<int>(computerLength));
    return stamp;
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error) {
    const OwnedHandle out{CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.handle == INVALID_HANDLE_VALUE) {
        error = "CreateFileW: error " + std::to_string(GetLastError());
        return false;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(out.handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        error = "LockFileEx: error " + std::to_string(GetLastError());
        return false;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(out.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    const DWORD writeError = GetLastError();
    UnlockFileEx(out.handle, 0, MAXDWORD, MAXDWORD, &whole);
    if (!wrote || written != text.size()) {
        error = "WriteFile: error " + std::to_string(writeError);
        return false;
    }
    return true;
}

}  // namespace qor::win32
