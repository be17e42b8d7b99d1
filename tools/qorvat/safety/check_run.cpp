#include "safety/check_run.h"

#include "safety/snapshot_reader.h"

namespace qor::companion::safety {

RunCheck CheckRun(standin::StandinSession& session, const Snapshot& before, const RunClaim& run) {
    std::optional<KeySet> selectedItems;
    if (run.kind == RunKind::Items && run.ran && !KeysOfList(run.keys)) selectedItems = ReadKeyStatement(session, run.keys);
    Snapshot found = ReadSnapshot(session, OptionsOf(before));
    return CheckRunOn(before, run, std::move(found), selectedItems);
}

}  // namespace qor::companion::safety
