// The snapshot that a committed run's undo needs. A snapshot's record in the
// journal followed by a committed run makes the file that run's guard: the
// only way back to the books before it. Writing a new snapshot over it by a
// slip would lose that way for good.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "safety/check/run_claim.h"

namespace qor::qorvat::safety {

// The first committed run (or undo) the journal records after the record of
// the snapshot whose file has the SHA-256 that fileSha256 gives; null when
// the journal records no such snapshot, or no committed run after it. The
// file is hashed only when some recorded snapshot guards a run: a
// company's snapshot is large.
const JournalRun* RunGuardedBy(const std::vector<JournalRun>& runs,
                                       const std::function<std::optional<std::string>()>& fileSha256);

// The SHA-256 of the file's bytes, read in pieces; nullopt when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

}  // namespace qor::qorvat::safety
