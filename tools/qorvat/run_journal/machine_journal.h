// The journal file on the machine qorvat runs on: the Windows stamp and
// locked append in its Windows build, the POSIX ones elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "journal/file_journal.h"
#include "run_journal/append_reason.h"

#ifdef _WIN32
#include "platform/win32_journal_file.h"
#else
#include "run_journal/posix_journal_file.h"
#endif

namespace qor::qorvat {

// shared: the journal is the one where every user's runs meet (the add-in's,
// qorvat's default), not a file of qorvat's own (--log): on Windows a
// journal created there gets the package's rights, not its folder's.
inline journal::FileJournal MachineJournal(std::vector<std::filesystem::path> candidates, bool shared) {
#ifdef _WIN32
    const auto rights = shared ? win32::NewJournalRights::Package : win32::NewJournalRights::Inherited;
    return journal::FileJournal(
        std::move(candidates),
        [rights](const std::filesystem::path& file, std::string_view text, std::string& error) {
            return win32::AppendWholeRecord(file, text, rights, error);
        },
        win32::JournalStamp);
#else
    static_cast<void>(shared);  // a POSIX file takes the umask's rights
    return journal::FileJournal(std::move(candidates), posix::AppendWholeRecord, posix::JournalStamp);
#endif
}

// Who runs this program where, and the local time, as a journal record has them.
inline journal::Stamp MachineStamp() {
#ifdef _WIN32
    return win32::JournalStamp();
#else
    return posix::JournalStamp();
#endif
}

}  // namespace qor::qorvat
