// Carries out one undo on the database: reads the run from the journal and
// the books as they are, lets the check of that run decide whether to act,
// plans from the snapshot, sends the statements in one unit of work, and
// reports and records it. Returns the exit code.
#pragma once

#include <ostream>

#include "undo/undo_consent.h"
#include "undo/undo_request.h"

namespace qor::qorvat::undo {

// consent is asked once the statements are known, before the unit of work opens.
int ExecuteUndo(const UndoRequest& request, std::ostream& out, std::ostream& err, const UndoConsent& consent);

}  // namespace qor::qorvat::undo
