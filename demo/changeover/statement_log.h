// What the database itself saw: the server's general query log, cut into the
// runs that changed rows. A run is the changing statements of one
// transaction, or one changing statement sent outside a transaction.
#pragma once

#include <string>
#include <vector>

#include "standin/standin_session.h"

namespace qor::tools {

struct LoggedStatement {
    std::string sql;       // as prepared or as sent
    std::string executed;  // a prepared statement as executed, its parameter in place; else empty
};

struct LoggedRun {
    std::vector<LoggedStatement> statements;
    std::string end;  // "COMMIT", "ROLLBACK" or "autocommit"
};

// Empties the server's general log and starts it, into its table.
void StartStatementLog(standin::StandinSession& session);

// Stops the log and reads the runs of every connection but this session's own, in the order they began.
std::vector<LoggedRun> ReadLoggedRuns(standin::StandinSession& session);

}  // namespace qor::tools
