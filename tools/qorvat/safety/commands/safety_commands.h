// qorvat snapshot and qorvat check from their command lines to their exit
// codes. Neither writes to the database or to the journal.
#pragma once

#include <ostream>

#include "journal/journal_port.h"
#include "safety/check/check_verdict.h"
#include "safety/commands/safety_arguments.h"

namespace qor::qorvat::safety {

// journal: the one SnapshotJournalPath names, on the machine's own writer.
int RunSnapshotCommand(const SnapshotRequest& request, journal::JournalPort& journal, std::ostream& out,
                       std::ostream& err);
// checkedBy: user@computer of whoever runs the check, for its report.
int RunCheckCommand(const CheckRequest& request, const std::string& checkedBy, std::ostream& out, std::ostream& err);

}  // namespace qor::qorvat::safety
