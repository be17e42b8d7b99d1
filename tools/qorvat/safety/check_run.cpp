#include "safety/check_run.h"

#include "safety/snapshot_reader.h"

namespace qor::companion::safety {

RunCheck CheckRun(standin::StandinSession& session, const Snapshot& before, const RunClaim& run,
                  const ReadProgress& progress) {
    std::optional<KeySet> selectedItems;
    if (run.kind == RunKind::Items && run.ran && !KeysOfList(run.keys)) selectedItems = ReadKeyStatement(session, run.keys);
    SnapshotOptions options = OptionsOf(before);
    options.progress = progress;
    Snapshot found = ReadSnapshot(session, options);
    return CheckRunOn(before, run, std::move(found), selectedItems);
}

}  // namespace qor::companion::safety
