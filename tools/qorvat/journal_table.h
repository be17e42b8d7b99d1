// The journal read back for a person: one line a run, or the statements of
// one run. A line that is no record is said to be so and passed over.
#pragma once

#include <istream>
#include <optional>
#include <ostream>

namespace qor::companion {

// run: the number of a run (from 1, as the table numbers them) whose
// statements are shown instead of the table. Returns the exit code: 0, or
// 2 when there is no such run.
int PrintJournal(std::istream& journal, std::optional<int> run, std::ostream& out, std::ostream& err);

}  // namespace qor::companion
