// qorvat snapshot and qorvat check from their command lines to their exit
// codes. Neither writes to the database or to the journal.
#pragma once

#include <ostream>

#include "journal/journal_port.h"
#include "safety/safety_arguments.h"

namespace qor::companion::safety {

// The check's verdicts. Only kExitHolds says that the books hold; every
// other verdict names what it could not prove or what it found.
inline constexpr int kExitHolds = 0;
inline constexpr int kExitDiffers = 1;
// The run's own effects are all there, but other rows or columns changed
// since the snapshot (later work, a hand edit): the report lists each one.
inline constexpr int kExitHoldsWithChangesSince = 7;
// The snapshot's rows already show everything the run did: it was taken
// after the run, so it proves nothing about it.
inline constexpr int kExitSnapshotShowsRunDone = 8;
// Every row proven but the items an item change chose by a statement, which
// no server can run again on the snapshot's rows; those are listed, each
// moved from its old category to the new one.
inline constexpr int kExitHoldsBarStatementItems = 9;

// journal: the one SnapshotJournalPath names, on the machine's own writer.
int RunSnapshotCommand(const SnapshotRequest& request, journal::JournalPort& journal, std::ostream& out,
                       std::ostream& err);
// checkedBy: user@computer of whoever runs the check, for its report.
int RunCheckCommand(const CheckRequest& request, const std::string& checkedBy, std::ostream& out, std::ostream& err);

}  // namespace qor::companion::safety
