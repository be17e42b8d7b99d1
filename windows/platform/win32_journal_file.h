// What Windows tells and lets the journal do: the local time with its offset,
// the user and the computer, and the append of one whole record to a file
// that other processes append to as well. Kernel32 and advapi32 only, so that
// the companion's Windows build compiles it in as the DLL does.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "journal/journal_port.h"

namespace qor::win32 {

journal::Stamp JournalStamp();

// CreateFileW for appending, shared for reading and writing, and one WriteFile
// under an exclusive LockFileEx: two hosts never interleave their records.
bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace qor::win32
