#include "safety/check/check_on_server.h"

#include "safety/check/compared_as_read.h"
#include "safety/read/snapshot_reader.h"

namespace qor::qorvat::safety {

CheckedRun CheckOnServer(standin::StandinSession& session, const Snapshot& before, const RunClaim& run,
                         const ReadProgress& progress) {
    // An item change's key statement is never run again: today's rows are
    // not the snapshot's, and the check takes its items from the rows.
    SnapshotOptions options = OptionsOf(before);
    options.progress = progress;
    // The state the run must have left is worked out before the reads, so
    // that each row is set beside it as it passes. An item change whose
    // items a statement chose moves items alone: its other tables come out
    // the same whatever it chose, and the items, held whole, are compared
    // once the rows show which they are (ComparedAsRead takes none).
    const bool byStatement = run.ran && ChoseItemsByStatement(run);
    ExpectedState expected = ExpectedAfter(before, run, byStatement ? std::optional<KeySet>(KeySet{}) : std::nullopt);
    ComparedAsRead compared(before, expected);
    options.sink = &compared;
    Snapshot found = ReadSnapshot(session, options);
    std::optional<KeySet> statementItems;
    if (byStatement) {
        statementItems = StatementItems(before, run, found);
        expected = ExpectedAfter(before, run, statementItems);
    }
    return CheckedOn(before, run, std::move(found), std::move(statementItems), std::move(expected),
                     std::move(compared).Compared());
}

}  // namespace qor::qorvat::safety
