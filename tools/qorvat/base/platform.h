// The little that differs between Windows and POSIX for this program: are the
// standard input and output terminals, a line read from the one, what time is it in UTC, and a console that
// shows UTF-8.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace qor::qorvat {

bool StdoutIsTerminal();
bool StdinIsTerminal();

// One line of standard input, without its line end; nullopt at the end of
// input, or as soon as stopped() turns true while it waits.
std::optional<std::string> ReadStdinLine(const std::function<bool()>& stopped);

// "2024-01-31T22:00:05Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point when);

// The folder of the running program, where the files shipped with it lie;
// empty when it cannot be told.
std::string ProgramFolder();

// On Windows the console is switched to UTF-8 for the Greek texts; elsewhere nothing.
void PrepareConsole();

}  // namespace qor::qorvat
