/*
 * Cuts the server's general query log into runs of row-changing statements. StartStatementLog
 * empties and starts the log; once the observed work is done, ReadLoggedRuns stops it, fetches its
 * entries and replays them in order. A small state per connection keeps interleaved connections
 * apart. The log is global, so changes by any other client in that time become runs too.
 */
#include "demo/changeover/statement_log.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "standin/standin_data_set.h"

namespace qor::tools {
namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The keyword must be the very first characters, in any case: "UPDATE t ..." counts, " update t
// ..." with a leading space does not.
bool Changes(const std::string& sql) {
    const std::string head = Lowered(sql.substr(0, 7));
    return head.starts_with("update") || head.starts_with("insert") || head.starts_with("delete");
}

void Run(standin::StandinSession& session, const std::string& sql) {
    int32_t unused = 0;
    if (session.ExecuteSql(sql, Value::null(), unused) != 0)
        throw std::runtime_error("the server refused \"" + sql + "\": " + session.LastError());
}

// One connection's way through the log.
struct Connection {
    // Both members are indexes, not pointers, because the vector of runs may reallocate as it
    // grows.
    std::optional<std::size_t> open;  // the index of its transaction's run
    std::optional<std::size_t> lastPrepared;  // the run of its last prepared changing statement
};

}  // namespace

void StartStatementLog(standin::StandinSession& session) {
    // Logging is switched on last, so emptying the table and choosing the destination leave no
    // entries.
    Run(session, "set global general_log='OFF'");
    Run(session, "truncate table mysql.general_log");
    Run(session, "set global log_output='TABLE'");
    Run(session, "set global general_log='ON'");
}

std::vector<LoggedRun> ReadLoggedRuns(standin::StandinSession& session) {
    // Stopped first, so that the queries below do not log themselves.
    Run(session, "set global general_log='OFF'");
    const int64_t own = session.Query("select connection_id()")->rows().at(0).at(0).asInteger();
    // The log's table keeps the order the server wrote it in.
    const auto log = session.Query(
        "select thread_id, command_type, convert(argument using utf8mb4) from mysql.general_log "
        "where command_type in ('Query', 'Prepare', 'Execute')");
    std::vector<LoggedRun> runs;
    std::map<int64_t, Connection> connections;
    for (const auto& row : log->rows()) {
        const int64_t thread = row.at(0).asInteger();
        if (thread == own) continue;
        const std::string type = row.at(1).asText();
        const std::string text = row.at(2).isNull() ? std::string() : row.at(2).asText();
        const std::string lowered = Lowered(text);
        Connection& c = connections[thread];
        if (type == "Query" && lowered == "set autocommit=0") {
            // With two runs so far, open becomes 2, the place of the run pushed next. That run may
            // stay empty; it is dropped only after the loop, since erasing earlier would shift the
            // indexes the connections hold.
            c.open = runs.size();
            runs.push_back({});
        } else if (type == "Query" && (lowered == "commit" || lowered == "rollback")) {
            if (c.open) runs[*c.open].end = lowered == "commit" ? "COMMIT" : "ROLLBACK";
            c.open.reset();
        } else if (type == "Query" && lowered == "set autocommit=1") {
            // The run's end is left empty, as it also is when the log stops before a commit or
            // rollback.
            c.open.reset();
        } else if (type == "Execute") {
            if (c.lastPrepared && Changes(text)) runs[*c.lastPrepared].statements.back().executed = text;
            c.lastPrepared.reset();
        } else if (Changes(text)) {
            if (!c.open) runs.push_back({{}, "autocommit"});
            // Outside a transaction the run pushed just above is the last one, so size minus one
            // finds it.
            const std::size_t run = c.open.value_or(runs.size() - 1);
            runs[run].statements.push_back({text, ""});
            if (type == "Prepare") c.lastPrepared = run;
        }
    }
    // A transaction that changed nothing is no run.
    std::erase_if(runs, [](const LoggedRun& r) { return r.statements.empty(); });
    return runs;
}

}  // namespace qor::tools
