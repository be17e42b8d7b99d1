// qorvat journal [FILE] [--run N] [--settings FILE]: the journal of the runs
// as a table, or the statements of one run.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace qor::qorvat {

struct JournalRequest {
    bool help = false;
    std::string file;
    std::string settingsPath;
    std::optional<int> run;
};

// The words after "journal". Throws UsageError.
JournalRequest ParseJournalArguments(int argc, const char* const* argv);

// FILE, else the journal beside --settings, else in the current folder: where run and plan append.
std::string JournalFilePath(const JournalRequest& request);

// Returns the exit code.
int ShowJournal(const JournalRequest& request, std::ostream& out, std::ostream& err);

}  // namespace qor::qorvat
