// The books as the check found them, worked out from what it kept: the
// check holds no large table's rows, only the state the run must have left
// and what differs from it. A row found otherwise than expected is one of
// the differences; a row the snapshot does not know is a later row or one
// of the run's copies; every other row is as expected.
#pragma once

#include "safety/check/checked_run.h"

namespace qor::qorvat::undo {

// Each table's keys and categories as found (no digests), and the rate and
// posting-model rows as read. Throws NotAKey for a table the check did not
// compare.
safety::Snapshot BooksFoundBy(const safety::CheckedRun& check);

}  // namespace qor::qorvat::undo
