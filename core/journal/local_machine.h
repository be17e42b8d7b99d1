// What this machine tells and lets the journal do, on Windows and on POSIX
// alike: the local time with its offset, the user and the computer, and the
// append of one whole record to a file shared with other processes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "journal/journal_port.h"

namespace qor::journal {

Stamp StampNow();

// Opens file for appending (creating it), holds an exclusive lock on it and
// writes text with one call, so that two processes appending at the same
// moment never interleave. False, with the reason in error, when the file
// cannot be opened or written.
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error);

// A path as UTF-8 text.
std::string PathText(const std::filesystem::path& path);

}  // namespace qor::journal
