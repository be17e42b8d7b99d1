// One run checked against the books: the claim of its record, the state it
// must have left, the state found, and the two side by side. What qorvat
// check reports and what an undo must see hold before it changes anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/comparison.h"
#include "safety/expected_state.h"
#include "safety/run_claim.h"
#include "safety/snapshot.h"
#include "standin/standin_session.h"

namespace qor::companion::safety {

struct RunCheck {
    RunClaim run;
    ExpectedState expected;
    // The books as read now, with the snapshot's key columns.
    Snapshot found;
    Comparison comparison;
    bool Holds() const { return comparison.Holds(); }
};

// Reads the books now (in one read-only transaction, as the snapshot was
// read) and sets them beside what the run must have left. For an item
// change whose keys are a SELECT, the statement is run now to learn them.
// Throws ClaimError when the record cannot be checked, HostFailure or
// std::runtime_error when a read fails.
RunCheck CheckRun(standin::StandinSession& session, const Snapshot& before, const RunClaim& run);

// The same on books read already (found): for a caller that holds them.
RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems = std::nullopt);

}  // namespace qor::companion::safety
