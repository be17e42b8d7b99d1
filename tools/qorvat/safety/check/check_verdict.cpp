/*
 * Maps a checked run's verdict to a process exit code. Differs, and any value without a case here,
 * leaves the switch and returns kExitDiffers, so an unmapped verdict cannot pass as holding.
 */
#include "safety/check/check_verdict.h"

#include "base/exit_codes.h"

namespace qor::qorvat::safety {

int CheckVerdict(const CheckedRun& check) {
    switch (check.GetVerdict()) {
        case Verdict::Holds: return kExitHolds;
        case Verdict::HoldsWithChangesSince: return kExitHoldsWithChangesSince;
        case Verdict::HoldsBarStatementItems: return kExitHoldsBarStatementItems;
        case Verdict::HoldsOnCoveredColumns: return kExitHoldsOnCoveredColumns;
        case Verdict::ShowsRunDone: return kExitSnapshotShowsRunDone;
        case Verdict::Unfit: return kExitUsage;
        case Verdict::Differs: break;
    }
    return kExitDiffers;
}

}  // namespace qor::qorvat::safety
