// What one undo did, as its report on the terminal and its record in the
// journal tell it, and the exit code it ends with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "journal/journal_port.h"
#include "journal/record_format.h"
#include "procedure/execution.h"
#include "safety/check/comparison.h"
#include "safety/check/later_runs.h"
#include "undo/key_condition.h"

namespace qor::qorvat::undo {

struct UndoExecution {
    Mode mode = Mode::Plan;
    std::string database;
    // As the server named it for the session; empty before the connection.
    std::string serverDatabase;
    // The server as it names itself (SessionServer); empty before the connection.
    std::string server;
    journal::UndoneRun undone;
    std::string undoneBy;  // user@computer of the run
    std::optional<bool> checkHolds;
    // It holds bar the items the run's statement chose: the undo takes its
    // keys from the snapshot, not from the statement.
    bool barStatementItems = false;
    std::vector<std::string> refusals;
    // The journal's records passed over as made on another company.
    std::vector<std::string> passedOver;
    std::vector<StatementEntry> statements;
    std::map<std::string, std::set<int64_t>> later;
    std::map<std::string, KeyNames> names;
    Ending ending = Ending::Refused;
    // A statement that failed or touched other rows than it names.
    std::string failed;
    // A failure raised by the host or the driver rather than returned as a status.
    std::string raised;
    // The unit of work was opened: a stop rolls it back, whether or not a
    // statement of it had run.
    bool inUnit = false;
    // The exit code of a stop request (Ctrl+C, SIGTERM) that cut the undo short; 0: none did.
    int stopExitCode = 0;
    // The snapshot cannot prove the run on these books (another database,
    // columns changed since): a usage error, as a wrong file named is.
    bool unfit = false;
    // The undo's result, read before its commit, was not the snapshot's: rolled back.
    bool unproven = false;
    // Rows the run did not touch that changed since the snapshot, left as they are.
    std::map<std::string, std::vector<std::string>> changedSince;
};

int ExitOf(const UndoExecution& e);
// The check's differences, grouped as the undo names them: table, category,
// keys; first, each later run whose statements wrote a table and category
// that differ, as the undo to make before this one.
std::vector<std::string> CheckRefusals(const safety::Comparison& comparison, int run,
                                       const std::vector<safety::LaterRun>& later = {});
// The later runs that wrote rows that differ, each as the undo to make first;
// empty when none did.
std::vector<std::string> LaterRunsInTheWay(const safety::Comparison& comparison, int run,
                                           const std::vector<safety::LaterRun>& later);
// The refusals and failures of an undo that did not end well go to
// problems (standard error), the rest to out.
void WriteUndoReport(std::ostream& out, std::ostream& problems, const UndoExecution& e);
journal::RunRecord RecordOf(const UndoExecution& e, const journal::Stamp& stamp);

}  // namespace qor::qorvat::undo
