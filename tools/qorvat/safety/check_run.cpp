#include "safety/check_run.h"

#include "safety/snapshot_reader.h"

namespace qor::companion::safety {

RunCheck CheckRun(standin::StandinSession& session, const Snapshot& before, const RunClaim& run) {
    Snapshot found = ReadSnapshot(session, SnapshotOptions{before.KeyColumns(), before.target});
    return CheckRunOn(before, run, std::move(found));
}

}  // namespace qor::companion::safety
