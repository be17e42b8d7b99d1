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
    bool Holds() const { return comparison.Holds(); }
};

// The check on books read already (found). selectedItems as for ExpectedAfter.
RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems = std::nullopt);

}  // namespace qor::companion::safety
