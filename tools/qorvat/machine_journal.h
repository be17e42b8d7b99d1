// The journal file on the machine qorvat runs on: the Windows stamp and
// locked append in its Windows build, the POSIX ones elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "append_reason.h"
#include "journal/file_journal.h"

#ifdef _WIN32
#include "platform/win32_journal_file.h"
#else
#include "posix_journal_file.h"
#endif

namespace qor::companion {

inline journal::FileJournal MachineJournal(std::vector<std::filesystem::path> candidates) {
#ifdef _WIN32
    namespace machine = qor::win32;
#else
    namespace machine = qor::posix;
#endif
    return journal::FileJournal(std::move(candidates), machine::AppendWholeRecord, machine::JournalStamp);
}

}  // namespace qor::companion
