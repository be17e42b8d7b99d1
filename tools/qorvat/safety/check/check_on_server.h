// A run checked against the books as the server holds them now (see checked_run.h).
#pragma once

#include "safety/check/checked_run.h"
#include "safety/read/table_progress.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// Reads the books now (in one read-only transaction, as the snapshot was
// read) and sets them beside what the run must have left. An item change
// whose keys are a SELECT is not run again: its items are those the rows
// show moved (StatementItems).
// The large tables are set beside the snapshot as they are read: found
// holds none of their rows.
// Throws ClaimError when the record cannot be checked, HostFailure or
// std::runtime_error when a read fails.
CheckedRun CheckOnServer(standin::StandinSession& session, const Snapshot& before, const RunClaim& run,
                         const ReadProgress& progress = {});

}  // namespace qor::qorvat::safety
