// qorvat plan|run undo --before SNAP.json --run N [--journal FILE] with the
// database options of the other procedures: what one such line asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/invocation.h"

namespace qor::qorvat::undo {

struct UndoRequest {
    bool help = false;
    Mode mode = Mode::Plan;
    std::string beforePath;  // --before: the snapshot taken before the run
    int run = 0;             // --run: the run's number in the journal
    std::string journalPath; // --journal
    std::string connect;
    std::string configPath;
    std::string settingsPath;
    std::optional<int32_t> databaseKind;
    // --pass-over N,...: records of runs made on another company, and begun
    // records with no outcome, taken as not committed.
    std::set<int> passOver;
    // --items K,K: of the items a run chose by a statement without recording
    // which, the ones to take back (each on the check's list).
    std::set<std::string> items;
    // --same-server OLD=NEW: two names of one server (repeatable).
    std::set<std::string> sameServers;
};

// Whether the line is an undo: plan or run, then undo.
bool IsUndoLine(int argc, const char* const* argv);

// argv without the program name, from plan or run on. Throws UsageError.
UndoRequest ParseUndoArguments(int argc, const char* const* argv);

// The journal the run is read from and the undo's record goes to: --journal,
// else the one beside --settings, else the one in the current folder: where
// the other procedures append theirs.
std::string UndoJournalPath(const UndoRequest& request);

const char* UndoHelpText();

}  // namespace qor::qorvat::undo
