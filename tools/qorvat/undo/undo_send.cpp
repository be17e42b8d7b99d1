#include "undo/undo_send.h"

#include <string>
#include <vector>

#include "base/redaction.h"
#include "base/shown_number.h"
#include "procedure/progress.h"
#include "procedure/statement_log.h"
#include "server/database_target.h"
#include "server/stop_point.h"
#include "standin/standin_session.h"

namespace qor::qorvat::undo {
namespace {

// A statement that names its rows by whole numbers goes through the host's
// own ExecuteSql, its rate the one parameter the host binds. One that names
// them by texts binds them, after the rate, on the unit's own connection.
int32_t Execute(const UndoStatement& s, HostBusinessObject& pLockedObj, standin::StandinSession& session) {
    if (s.keys.empty()) {
        int32_t outValue = 0;
        return pLockedObj.ExecuteSql(s.sql, s.rate ? SingleParameter(Value(*s.rate)) : Value::null(), outValue);
    }
    std::vector<Value> bound;
    if (s.rate) bound.emplace_back(*s.rate);
    for (int i = 0; i < s.keyRepeats; ++i)
        for (const std::string& key : s.keys) bound.emplace_back(key);
    return session.ExecuteBound(s.sql, bound);
}

}  // namespace

bool Send(const UndoPlan& plan, HostBusinessObject& pLockedObj, standin::StandinSession& session, UndoExecution& e,
          const Target& target, StopPoint& stop, Progress& progress) {
    standin::StatementRecord last;
    session.SetStatementObserver([&](const standin::StatementRecord& record) { last = record; });
    struct Unwatch {
        standin::StandinSession& session;
        ~Unwatch() { session.SetStatementObserver(nullptr); }
    } unwatch{session};
    for (const UndoStatement& s : plan.statements) {
        last = {};
        const int32_t status = Execute(s, pLockedObj, session);
        progress.StatementDone();
        StatementEntry entry;
        entry.sql = s.sql;
        entry.rate = s.rate;
        entry.keys = s.keys;
        entry.status = status;
        entry.rows = last.rowCount;
        // Only the known secrets here: the record and the printed report
        // each scrub the password forms once, as they are written.
        entry.error = status == 0 ? std::string() : HideSecrets(last.error, target.secrets);
        entry.elapsedMs = last.elapsedMs;
        e.statements.push_back(entry);
        stop.Here();
        if (status != 0) {
            e.failed = "[" + std::to_string(e.statements.size()) + "] failed with status " + std::to_string(status) +
                       ": " + entry.error;
            return false;
        }
        if (entry.rows != s.rows) {
            e.failed = "[" + std::to_string(e.statements.size()) + "] touched " + Counted(entry.rows, "row", "rows") +
                       " of " + s.table + ", not the " + std::to_string(s.rows) +
                       " it names: the rows changed after they were read";
            return false;
        }
    }
    return true;
}

}  // namespace qor::qorvat::undo
