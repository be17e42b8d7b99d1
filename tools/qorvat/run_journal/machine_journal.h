// The journal file on the machine qorvat runs on: the Windows stamp and
// locked append in its Windows build, the POSIX ones elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/invocation.h"
#include "journal/file_journal.h"
#include "run_journal/append_reason.h"

#ifdef _WIN32
#include "platform/win32_journal_file.h"
#else
#include "run_journal/posix_journal_file.h"
#endif

namespace qor::qorvat {

// byDefault: the journal is qorvat's default, not a file of its own
// (--log). On Windows a default journal created where every user's runs
// meet (MeetingJournal) gets the package's rights; any other journal, its
// folder's, so that one in a private folder stays private.
inline journal::FileJournal MachineJournal(std::vector<std::filesystem::path> candidates, bool byDefault) {
#ifdef _WIN32
    return journal::FileJournal(
        std::move(candidates),
        [byDefault](const std::filesystem::path& file, std::string_view text, std::string& error) {
            const bool meeting = byDefault && MeetingJournal(file.string());
            return win32::AppendWholeRecord(file, text,
                                            meeting ? win32::NewJournalRights::Package : win32::NewJournalRights::Inherited,
                                            error);
        },
        win32::JournalStamp);
#else
    static_cast<void>(byDefault);  // a POSIX file takes the umask's rights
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
