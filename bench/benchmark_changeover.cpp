// Times one procedure on generated data twice over: through the stand-in
// host, the way the dialogs run it (the engine call inside the unit of work,
// plus the commit), and as the same statements, word for word, sent by the
// mariadb command-line client in one transaction. Before every measurement
// the working database is loaded afresh from the generated one, so that all
// of them start from the same rows. Prints tab-separated lines for
// bench/benchmark.sh:
//
//   RESULT  procedure label standin_best client_best ratio_best standin_median client_median ratio_median
//           statements standin_round_trips client_round_trips peak_kb peak_client_kb same_result
//           standin_between_ms client_between_ms  (medians of the time outside the statements, or -)
//           standin_row_operations client_row_operations  (N, or MIN..MAX where the runs differ)
//   STATEMENT  procedure label ms rows sql   (the stand-in's median per statement)
//
//   benchmark_changeover --driver D --socket S --schema FILE --source DB
//                        --procedure transfer|restore|items --label L [--repeats N] [--warmups N] [--indexes]
//                        [--client-both-sides]
//
// "Best" is the fastest of the runs of a side. On a shared machine other work
// only ever adds to a run's time, so the fastest run is the nearest to the
// statements' own cost; the medians show how much the machine added. With
// --client-both-sides the client stands in for the stand-in as well: the
// ratio then shows what the machine's noise alone makes of two equal sides.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/category_switch.h"
#include "engine/tax_transfer.h"
#include "items/item_statements.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_session.h"
#include "bench/mariadb_client.h"
#include "bench/quiet_server.h"
#include "bench/statement_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
using qor::HostBusinessObject;
using qor::standin::StandinSession;
using qor::tools::RecordedStatement;

constexpr const char* kWorkDatabase = "qor_bench";
constexpr const char* kTables[] = {"IntRate",  "InvVat", "Client",   "Supplier", "DocParam", "DocHdSal",
                                   "HistDocHdSal", "InvPrC", "APMdlAcs", "DocHdPur", "material"};
// The indexes a database administrator would add for the statements'
// conditions, beyond those the host's schema has (DocHdSal.TaxCat,
// HistDocHdSal.DocumentAA).
constexpr const char* kAdvisedIndexes =
    "create index DocHdPur_TaxCat on DocHdPur (TaxCat);\n"
    "create index InvPrC_TaxCat on InvPrC (TaxCat);\n"
    "create index APMdlAcs_TaxCategory on APMdlAcs (TaxCategory);\n"
    "create index material_vatctgr on material (vatctgr);\n";
// The item change selects half the items by a statement, as a host list
// filtered on a range would give it.
constexpr const char* kItemKeys = "select aa from material where aa <= 50000";

struct Options {
    std::string driver, socket, schema, source, procedure, label;
    int repeats = 3;
    int warmups = 1;
    bool indexes = false;
    bool clientBothSides = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--driver") o.driver = value();
        else if (a == "--socket") o.socket = value();
        else if (a == "--schema") o.schema = value();
        else if (a == "--source") o.source = value();
        else if (a == "--procedure") o.procedure = value();
        else if (a == "--label") o.label = value();
        else if (a == "--repeats") o.repeats = std::stoi(value());
        else if (a == "--warmups") o.warmups = std::stoi(value());
        else if (a == "--indexes") o.indexes = true;
        else if (a == "--client-both-sides") o.clientBothSides = true;
        else throw std::runtime_error("unknown option " + a);
    }
    if (o.driver.empty() || o.socket.empty() || o.schema.empty() || o.source.empty() || o.label.empty() ||
        (o.procedure != "transfer" && o.procedure != "restore" && o.procedure != "items") || o.repeats < 1)
        throw std::runtime_error(
            "usage: benchmark_changeover --driver D --socket S --schema FILE --source DB "
            "--procedure transfer|restore|items --label L [--repeats N] [--warmups N] [--indexes] "
            "[--client-both-sides]");
    return o;
}

// The engine's part of a procedure, on whatever locked object it is given.
using EngineRun = std::function<int32_t(HostBusinessObject&, std::string&)>;

EngineRun EngineRunOf(const std::string& procedure) {
    if (procedure == "restore")
        return [](HostBusinessObject& pLockedObj, std::string& szErrorString) {
            return qor::engine::ExecuteSwitch({5, 0, 0, 10}, pLockedObj, szErrorString);
        };
    // Both regimes with the settings file's default rates, as the dialog runs them.
    return [](HostBusinessObject& pLockedObj, std::string& szErrorString) {
        struct Regime {
            int16_t oldCat, toOldCat;
            double rates[3];
        };
        for (const Regime& r : {Regime{0, 10, {23.0, 13.0, 6.0}}, Regime{1, 11, {16.0, 9.0, 4.0}}}) {
            qor::ValueArray rates{0, {qor::Value(r.rates[0]), qor::Value(r.rates[1]), qor::Value(r.rates[2])}};
            const int32_t status = qor::engine::ExecuteTaxTransfer(qor::Value(std::move(rates)), r.oldCat, r.toOldCat,
                                                                   pLockedObj, szErrorString);
            if (status != 0) return status;
        }
        return int32_t{0};
    };
}

std::vector<RecordedStatement> StatementsOf(const std::string& procedure) {
    if (procedure == "items") return {{qor::items::UpdateStatement(3, 1, qor::items::KeyStatement(kItemKeys)), {}}};
    qor::tools::StatementRecorder recorder(30);
    std::string szErrorString;
    EngineRunOf(procedure)(recorder, szErrorString);
    return recorder.statements();
}

// Only the tables the procedure touches get rows; the others stay empty.
std::string ResetScript(const Options& o) {
    std::string script = std::string("drop database if exists ") + kWorkDatabase + ";\ncreate database " +
                         kWorkDatabase + " character set utf8mb4 collate utf8mb4_unicode_ci;\nuse " + kWorkDatabase +
                         ";\nsource " + o.schema + "\nset session foreign_key_checks = 0;\n";
    for (const char* table : kTables)
        if ((o.procedure == "items") == (std::string(table) == "material"))
            script += std::string("insert into ") + table + " select * from " + o.source + "." + table + ";\n";
    if (o.indexes) script += kAdvisedIndexes;
    return script;
}

std::string ChecksumOfWork(const Options& o) {
    std::string script = std::string("checksum table ");
    for (std::size_t i = 0; i < std::size(kTables); ++i)
        script += std::string(i ? ", " : "") + kWorkDatabase + "." + kTables[i];
    return qor::tools::RunClientScript(o.socket, script + ";\n");
}

// A run is timed between two marks the side sets on its own connection,
// both sent as plain text. Read afterwards on the same connection: the time
// between the marks, and how much of it the server spent in the statements
// themselves (the performance schema's record of this connection's
// statements between the marks), both in microseconds. The rest is the time
// between statements: the round trips and whatever the side did in between.
constexpr const char* kStartClock = "set @qor_t0 = sysdate(6)";
constexpr const char* kStopClock = "set @qor_t1 = sysdate(6)";
constexpr const char* kReadClock =
    "select timestampdiff(microsecond, @qor_t0, @qor_t1), "
    "(select sum(h.timer_wait) / 1000000 from performance_schema.threads t "
    "join performance_schema.events_statements_history_long a "
    "on a.thread_id = t.thread_id and a.sql_text = 'set @qor_t0 = sysdate(6)' "
    "join performance_schema.events_statements_history_long b "
    "on b.thread_id = t.thread_id and b.sql_text = 'set @qor_t1 = sysdate(6)' "
    "join performance_schema.events_statements_history_long h "
    "on h.thread_id = t.thread_id and h.event_id > a.event_id and h.event_id < b.event_id "
    "and h.nesting_event_id is null "
    "where t.processlist_id = connection_id()) from dual";

// The rows the server read and wrote for this connection so far, by its own
// counters. Read just before the first mark and just after the last, the
// difference is the work the statements made the server do, which does not
// depend on how fast the machine happened to be.
constexpr const char* kReadWork =
    "select sum(variable_value) from information_schema.session_status "
    "where variable_name like 'HANDLER_READ%' or variable_name in ('HANDLER_UPDATE', 'HANDLER_WRITE', "
    "'HANDLER_DELETE')";

struct Measurement {
    double ms = 0;            // by the server's clock
    double statementsMs = 0;  // of which in the statements, by the server's account (negative: not known)
    int64_t rowOperations = 0;
    int64_t statements = 0;
    int64_t roundTrips = 0;
    std::vector<double> statementMs;
    std::vector<int64_t> statementRows;
};

Measurement ThroughStandin(const Options& o, const std::string& procedure,
                           const std::vector<RecordedStatement>& expected) {
    qor::standin::StandinConfig config;
    config.connection = "DRIVER=" + o.driver + ";SOCKET=" + o.socket + ";DATABASE=" + kWorkDatabase +
                        ";UID=root;CHARSET=utf8mb4";
    // Driver options of the stand-in's connection to compare with, e.g. NO_SSPS=1.
    if (const char* extra = std::getenv("QOR_BENCH_STANDIN_OPTIONS"); extra && *extra) config.connection += std::string(";") + extra;
    auto session = StandinSession::Connect(config);

    // Both sides are timed the same way, by the server's clock from just
    // before the first statement to just after the commit, so that neither
    // figure holds a connection's set-up or the reading of the time.
    const auto mark = [&](const char* clock) {
        int32_t ignored = 0;
        if (session->ExecuteSql(clock, qor::Value::null(), ignored) != 0)
            throw std::runtime_error("cannot mark the server's clock: " + session->LastError());
    };

    Measurement m;
    std::vector<RecordedStatement> ran;
    Clock::time_point previous;
    session->SetStatementObserver([&](const qor::standin::StatementRecord& r) {
        if (r.sql == kStartClock || r.sql == kStopClock) return;
        const auto now = Clock::now();
        m.statementMs.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
        m.statementRows.push_back(r.rowCount);
        previous = now;
        ran.push_back({r.sql, r.hasParameter ? std::optional<double>(r.parameter) : std::nullopt});
        if (r.status != 0) std::cerr << "benchmark_changeover: " << r.error << "\n";
    });

    const auto work = [&] {
        auto counters = session->OpenQuery(kReadWork, qor::Value());
        if (counters->Fetch() != 0 || counters->AtEnd(0) != 0)
            throw std::runtime_error("cannot read the server's counters: " + session->LastError());
        return static_cast<int64_t>(counters->FieldValue(0).asDouble());
    };

    int32_t status = 0;
    std::string szErrorString;
    int64_t statements0 = 0, trips0 = 0, work0 = 0;
    if (procedure == "items") {
        int32_t out = 0;
        work0 = work();
        mark(kStartClock);
        statements0 = session->StatementCount();
        trips0 = session->RoundTrips();
        previous = Clock::now();
        status = session->ExecuteSql(expected.front().sql, qor::Value::null(), out);
    } else {
        qor::standin::HostUnitOfWork unit(*session);
        work0 = work();
        mark(kStartClock);
        statements0 = session->StatementCount();
        trips0 = session->RoundTrips();
        previous = Clock::now();
        status = EngineRunOf(procedure)(unit.pLockedObj(), szErrorString);
        unit.End(status);
    }
    m.statements = session->StatementCount() - statements0;
    m.roundTrips = session->RoundTrips() - trips0;
    mark(kStopClock);
    m.rowOperations = work() - work0;
    session->SetStatementObserver(nullptr);
    if (status != 0) throw std::runtime_error("the stand-in run failed:" + szErrorString + std::to_string(status));

    const auto same = [](const RecordedStatement& a, const RecordedStatement& b) {
        return a.sql == b.sql && a.parameter == b.parameter;
    };
    if (!std::equal(ran.begin(), ran.end(), expected.begin(), expected.end(), same))
        throw std::runtime_error("the stand-in ran other statements than the recorded ones");
    {
        auto clock = session->OpenQuery(kReadClock, qor::Value());
        if (clock->Fetch() != 0 || clock->AtEnd(0) != 0)
            throw std::runtime_error("cannot read the server's clock: " + session->LastError());
        m.ms = clock->FieldValue(0).asDouble() / 1000.0;
        const qor::Value inStatements = clock->FieldValue(1);
        m.statementsMs = inStatements.isNull() ? -1 : inStatements.asDouble() / 1000.0;
    }
    return m;
}

Measurement ThroughClient(const Options& o, const std::string& procedure,
                          const std::vector<RecordedStatement>& statements) {
    const bool unit = procedure != "items";
    std::string script = std::string("use ") + kWorkDatabase + ";\n" + (unit ? "set autocommit = 0;\n" : "") +
                         kReadWork + ";\n" + kStartClock + ";\n";
    for (const RecordedStatement& s : statements) script += qor::tools::WithLiteralParameter(s) + ";\n";
    if (unit) script += "commit;\n";
    script += std::string(kStopClock) + ";\n" + kReadWork + ";\n" + kReadClock + ";\n";
    std::istringstream out(qor::tools::RunClientScript(o.socket, script));
    Measurement m;
    std::string elapsed, inStatements;
    double work0 = 0, work1 = 0;
    if (!(out >> work0 >> work1 >> elapsed >> inStatements))
        throw std::runtime_error("cannot read the server's clock and counters");
    m.rowOperations = static_cast<int64_t>(work1 - work0);
    m.ms = std::stod(elapsed) / 1000.0;
    m.statementsMs = inStatements == "NULL" ? -1 : std::stod(inStatements) / 1000.0;
    m.statements = static_cast<int64_t>(statements.size());
    // One round trip per statement and the commit.
    m.roundTrips = m.statements + (unit ? 1 : 0);
    return m;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> TimesOf(const std::vector<Measurement>& runs) {
    std::vector<double> times;
    for (const auto& m : runs) times.push_back(m.ms);
    return times;
}

// The server's row operations of a side's runs: one number when every run
// did the same work.
std::string RowOperationsOf(const std::vector<Measurement>& runs) {
    const auto [low, high] = std::minmax_element(runs.begin(), runs.end(), [](const Measurement& a, const Measurement& b) {
        return a.rowOperations < b.rowOperations;
    });
    return low->rowOperations == high->rowOperations
               ? std::to_string(low->rowOperations)
               : std::to_string(low->rowOperations) + ".." + std::to_string(high->rowOperations);
}

// The median time a side spent outside the statements, where the server
// gave an account of them.
std::string BetweenStatementsOf(const std::vector<Measurement>& runs) {
    std::vector<double> between;
    for (const auto& m : runs)
        if (m.statementsMs >= 0) between.push_back(m.ms - m.statementsMs);
    return between.size() == runs.size() ? std::to_string(Median(between)) : "-";
}

int Run(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const std::vector<RecordedStatement> statements = StatementsOf(o.procedure);
    const std::string reset = ResetScript(o);

    // The side timed against the client: the stand-in, or the client itself.
    const auto firstSide = [&] {
        return o.clientBothSides ? ThroughClient(o, o.procedure, statements)
                                 : ThroughStandin(o, o.procedure, statements);
    };
    std::vector<Measurement> standin, client;
    bool sameResult = true;
    std::string firstChecksums;
    // Runs of each side first that are not counted: the server's first touch of its buffer pool.
    for (int r = -o.warmups; r < o.repeats; ++r) {
        // Alternate which side goes first, so that neither always meets the warmer server.
        for (int side = 0; side < 2; ++side) {
            qor::tools::RunClientScript(o.socket, reset);
            qor::tools::WaitForQuietServer(o.socket);
            if (r < 0) {
                (side == 0 ? firstSide() : ThroughClient(o, o.procedure, statements));
                continue;
            }
            const bool standinTurn = (side == 0) == (r % 2 == 0);
            if (standinTurn) standin.push_back(firstSide());
            else client.push_back(ThroughClient(o, o.procedure, statements));
            std::cerr << (standinTurn ? "stand-in " : "client   ") << (standinTurn ? standin : client).back().ms
                      << " ms\n";
            // Both sides must leave the same rows behind.
            if (r == 0) {
                const std::string sum = ChecksumOfWork(o);
                if (side == 0) firstChecksums = sum;
                else sameResult = sum == firstChecksums;
            }
        }
    }

    const std::vector<double> a = TimesOf(standin), b = TimesOf(client);
    const double standinBest = *std::min_element(a.begin(), a.end());
    const double clientBest = *std::min_element(b.begin(), b.end());
    const double standinMedian = Median(a), clientMedian = Median(b);
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    std::cout << "RESULT\t" << o.procedure << "\t" << o.label << "\t" << standinBest << "\t" << clientBest << "\t"
              << standinBest / clientBest << "\t" << standinMedian << "\t" << clientMedian << "\t"
              << standinMedian / clientMedian << "\t" << standin.front().statements << "\t"
              << standin.front().roundTrips << "\t" << client.front().roundTrips << "\t" << self.ru_maxrss << "\t"
              << children.ru_maxrss << "\t" << (sameResult ? "yes" : "NO") << "\t" << BetweenStatementsOf(standin)
              << "\t" << BetweenStatementsOf(client) << "\t" << RowOperationsOf(standin) << "\t"
              << RowOperationsOf(client) << "\n";
    if (o.clientBothSides) return sameResult ? 0 : 1;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        std::vector<double> times;
        for (const auto& m : standin) times.push_back(m.statementMs.at(i));
        std::cout << "STATEMENT\t" << o.procedure << "\t" << o.label << "\t" << Median(times) << "\t"
                  << standin.front().statementRows.at(i) << "\t" << statements[i].sql << "\n";
    }
    return sameResult ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "benchmark_changeover: " << e.what() << "\n";
        return 1;
    }
}
