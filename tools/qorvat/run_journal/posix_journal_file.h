// What a POSIX machine tells and lets the journal do: the local time with its
// offset, the user and the host name, and the append of one whole record to a
// file that other processes append to as well.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "journal/journal_port.h"
#include "journal/locked_append.h"

namespace qor::posix {

journal::Stamp JournalStamp();

// The journal file open for appending (created when missing, its folder
// never), locked with an fcntl write lock over the whole file: the kind of
// lock that Wine's server takes for LockFileEx, so that this writer and the
// add-in under Wine exclude each other on one file. A flock would not: on
// Linux the two kinds do not see each other.
std::unique_ptr<journal::JournalFile> OpenJournalFile(const std::filesystem::path& file, std::string& error);

// AppendLocked on that file, with the lock's default bound.
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace qor::posix
