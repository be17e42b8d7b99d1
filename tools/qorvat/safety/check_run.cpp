#include "safety/check_run.h"

#include "safety/snapshot_reader.h"

namespace qor::qorvat::safety {

RunCheck CheckRun(standin::StandinSession& session, const Snapshot& before, const RunClaim& run,
                  const ReadProgress& progress) {
    // An item change's key statement is never run again: today's rows are
    // not the snapshot's, and the check takes its items from the rows.
    SnapshotOptions options = OptionsOf(before);
    options.progress = progress;
    Snapshot found = ReadSnapshot(session, options);
    return CheckRunOn(before, run, std::move(found));
}

}  // namespace qor::qorvat::safety
