// The undo proves its result before it commits: inside its own unit of
// work, the books read again must be the snapshot's wherever the undo put
// them back, and the server's checksum the snapshot's wherever nothing but
// the run changed a table. A hand-edited snapshot cannot match that checksum.
#pragma once

#include <string>
#include <vector>

#include "safety/run_check.h"
#include "safety/snapshot.h"

namespace qor::qorvat::undo {

// What does not bear the undo out, each naming the table and the keys; empty
// when it holds. check: the check of the run the undo takes back, whose rows
// changed since are left out of the proof; now: the books as the undo leaves
// them, read in its unit of work.
std::vector<std::string> UndoShortfalls(const safety::Snapshot& before, const safety::RunCheck& check,
                                        const safety::Snapshot& now);

}  // namespace qor::qorvat::undo
