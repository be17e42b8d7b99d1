// The snapshot taken before a run and the books read now, as the undo's
// plan takes them: whole-number keys and categories, the rates and the
// posting-model accounts by key, and the categories the run copied into.
#pragma once

#include "safety/check/run_claim.h"
#include "safety/snapshot/snapshot.h"
#include "undo/undo_plan.h"

namespace qor::qorvat::undo {

// Throws NotAKey when a key of either is no whole number.
UndoInputs UndoInputsOf(const safety::Snapshot& before, const safety::Snapshot& now, const safety::RunClaim& run);

}  // namespace qor::qorvat::undo
