// The little that differs between Windows and POSIX for this program: is the
// standard output a terminal, what time is it in UTC, and a console that
// shows UTF-8.
#pragma once

#include <chrono>
#include <string>

namespace qor::companion {

bool StdoutIsTerminal();

// "2024-01-31T22:00:05Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point when);

// The folder of the running program, where the files shipped with it lie;
// empty when it cannot be told.
std::string ProgramFolder();

// On Windows the console is switched to UTF-8 for the Greek texts; elsewhere nothing.
void PrepareConsole();

}  // namespace qor::companion
