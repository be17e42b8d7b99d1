// The items that the undo of an item change by a statement takes back: only
// those the administrator names, where the run recorded none of its own.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "safety/check/checked_run.h"
#include "undo/undo_inputs.h"

namespace qor::qorvat::undo {

// The items of a statement whose record names none are the check's guess
// from the rows: another change of the same items would be taken for the
// run's. The undo takes back only those the administrator names, each one
// the check lists; none named, it refuses. The refusals, none when it may go on.
std::vector<std::string> NamedItemsRefusals(const std::set<std::string>& named, const safety::CheckedRun& check, int run);

// The statement's items that were not named stay as they are: their
// snapshot category is taken as the one they have now, so no statement
// moves them, and the proof before the commit leaves them out as it leaves
// the rows changed since. Gives each one's key.
std::vector<std::string> LeaveUnnamedItems(UndoInputs& inputs, safety::CheckedRun& check,
                                           const std::set<std::string>& named);

}  // namespace qor::qorvat::undo
