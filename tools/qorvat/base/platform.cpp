#include "base/platform.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace qor::qorvat {

namespace {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace

bool StdoutIsTerminal() { return IsTerminal(stdout); }

bool StdinIsTerminal() {
#ifdef _WIN32
    // A console, and only a console: NUL is a character device too, and
    // _isatty takes it for one, though nobody can type into it.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return IsTerminal(stdin);
#endif
}

std::optional<std::string> ReadStdinLine(const std::function<bool()>& stopped) {
#ifdef _WIN32
    // A console gives its keys as UTF-16, whatever its code page: "Ναι" arrives
    // whole. The console ends the read itself at Ctrl+C.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    std::string line;
    if (GetConsoleMode(input, &mode)) {
        std::wstring wide;
        for (;;) {
            wchar_t c = 0;
            DWORD got = 0;
            if (!ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0 || stopped()) return std::nullopt;
            if (c == L'\n') break;
            if (c != L'\r') wide += c;
        }
        if (wide.empty()) return line;
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        line.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), line.data(), size, nullptr, nullptr);
        return line;
    }
    if (!std::getline(std::cin, line) || stopped()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
#else
    // Byte by byte from the descriptor, looking at the stop requests between
    // waits: the signals are taken by a watcher thread and cut no read short.
    std::string line;
    for (;;) {
        if (stopped()) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return std::nullopt;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
#endif
}

std::string UtcTimestamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string ProgramFolder() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // In the narrow form that the rest of the program builds its paths from.
    return std::filesystem::path(path).parent_path().string();
#else
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : self.parent_path().string();
#endif
}

void PrepareConsole() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace qor::qorvat
