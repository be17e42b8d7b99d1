// What a POSIX machine tells and lets the journal do: the local time with its
// offset, the user and the host name, and the append of one whole record to a
// file that other processes append to as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "journal/journal_port.h"

namespace qor::posix {

journal::Stamp JournalStamp();

// O_APPEND and an exclusive flock around the writes: two writers never
// interleave their records, even one that needs more than one write().
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace qor::posix
