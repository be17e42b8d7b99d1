// The snapshot's place among the journal's runs, and the run it guards.
// qorvat snapshot records each snapshot in the journal, so the journal's
// order (which users may append to, not rewrite) says which runs came
// after it; without such a record the clocks decide, as they must.
#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "safety/check/run_claim.h"
#include "safety/check/same_books.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

// The database a snapshot was taken of, as the server named it, as its
// record and qorvat's runs name it in the journal.
std::string SnapshotDatabase(const Snapshot& snapshot);

// What the check and the undo know of the snapshot file they were given.
struct SnapshotFacts {
    std::string sha256;  // of the file's bytes as they are now
    std::string serverTime;
    // As the server named it.
    std::string database;
    // As the connection string named it: what records written before the
    // server's name was kept are set against.
    std::string target;
    // The server as the snapshot names it; empty in a format-3 file.
    std::string server;
    // The pairs of server names accepted as one server (--same-server).
    SameServers sameServers;
};

// The facts of the snapshot loaded from path: its bytes' digest as they
// were loaded, or read anew from path for a snapshot that carries none.
// Throws UsageError when the file cannot be read.
SnapshotFacts FactsOf(const Snapshot& snapshot, const std::string& path, const SameServers& sameServers = {});

struct RunPlace {
    const JournalRun* run = nullptr;
    // The journal holds the snapshot's record; false: placed by the clocks.
    bool recorded = false;
    // The records the administrator passed over (--pass-over), in order.
    std::vector<const JournalRun*> passedOver;
    // Records after the run that changed the same books: a possible cause
    // of any row changed since.
    std::vector<const JournalRun*> after;
};

// A record as the reports name it: "run 3 (time, procedure, outcome)".
std::string Described(const JournalRun& run);

// The run to check or undo: --run N, else the only committed run after the
// snapshot. With the snapshot's record in the journal, throws UsageError
// when the journal records the snapshot after run N, when a file claims to
// be a recorded snapshot but its digest differs, or when a committed run
// on the same books (an undo, an add-in's run, a qorvat run of this
// database) lies between the snapshot and run N and is not passed over.
// Without one, as SelectRun.
RunPlace PlaceRun(const std::vector<JournalRun>& runs, const SnapshotFacts& snapshot, std::optional<int> run,
                  const std::set<int>& passOver);

// What the reports tell of the place: for the terminal and the JSON report
// (English), and for the page (Greek notes), the clocks when the journal
// holds no record of the snapshot, and the records after the run.
std::vector<std::string> PlacementWarnings(const RunPlace& place);
void PlacementNotes(const RunPlace& place, std::vector<std::string>& notes);
std::vector<std::string> PassedOver(const RunPlace& place);

}  // namespace qor::qorvat::safety
