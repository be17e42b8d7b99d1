// One run checked against the books: the claim of its record, the state it
// must have left, the state found, and the two side by side. What qorvat
// check reports and what an undo must see hold before it changes anything.
#pragma once

#include <optional>

#include "safety/comparison.h"
#include "safety/expected_state.h"
#include "safety/run_claim.h"
#include "safety/snapshot.h"

namespace qor::companion::safety {

struct RunCheck {
    RunClaim run;
    ExpectedState expected;
    // The books as read now, with the snapshot's key columns.
    Snapshot found;
    Comparison comparison;
    // An item change that chose its items by a statement: the items taken
    // as chosen (StatementItems). Its rows can hold at best bar those.
    std::optional<KeySet> statementItems;
    // Every row as the run puts it; with statementItems, bar the choice itself.
    bool Holds() const { return comparison.Holds(); }
    bool HoldsBarStatementItems() const { return Holds() && statementItems.has_value(); }
};

// The check on books read already (found). selectedItems as for
// ExpectedAfter; without them, those of a statement are the StatementItems.
RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems = std::nullopt);

}  // namespace qor::companion::safety
