// The check's verdict as the exit code that a script or the administrator
// acts on.
#pragma once

#include "base/exit_codes.h"
#include "safety/check/checked_run.h"

namespace qor::qorvat::safety {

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

// Every covered column of every row holds, and the columns the check could
// not cover are named (CheckedRun::NotCovered): never plain "the books hold".
inline constexpr int kExitHoldsOnCoveredColumns = kExitNotCovered;

// The verdict of the check of a run, as its exit code.
int CheckVerdict(const CheckedRun& check);

}  // namespace qor::qorvat::safety
