#include "undo/undo_command.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "file_problem.h"
#include "terminal_text.h"
#include "database_target.h"
#include "execution.h"
#include "journal.h"
#include "json/json_value.h"
#include "journal/record_format.h"
#include "machine_journal.h"
#include "platform.h"
#include "redaction.h"
#include "run_record_of.h"
#include "safety/check_run.h"
#include "safety/comparison.h"
#include "safety/run_claim.h"
#include "safety/snapshot.h"
#include "safety/session_database.h"
#include "safety/snapshot_place.h"
#include "safety/snapshot_reader.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_session.h"
#include "stop_point.h"
#include "stop_requests.h"
#include "undo/category_locks.h"
#include "undo/key_condition.h"
#include "undo/undo_inputs.h"
#include "undo/undo_plan.h"
#include "undo/undo_proof.h"
#include "safety/snapshot_reader.h"

namespace qor::companion::undo {
namespace {

struct UndoExecution {
    Mode mode = Mode::Plan;
    std::string database;
    // As the server named it for the session; empty before the connection.
    std::string serverDatabase;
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

int ExitOf(const UndoExecution& e) {
    if (e.stopExitCode != 0) return e.stopExitCode;
    if (e.ending == Ending::ConnectionFailed) return kExitConnection;
    if (!e.raised.empty()) return kExitHostFailure;
    if (!e.failed.empty()) return kExitFailed;
    if (e.unfit) return kExitUsage;
    if (e.unproven) return kExitRefused;
    if (e.ending == Ending::Refused) return kExitRefused;
    return kExitDone;
}

const char* EndingText(const UndoExecution& e) {
    switch (e.ending) {
        case Ending::Planned: return "rolled back (plan: nothing was changed)";
        case Ending::Committed: return "committed";
        case Ending::RolledBack: return "rolled back (nothing was changed)";
        case Ending::Refused: return "refused (nothing was changed)";
        case Ending::ConnectionFailed: return "not connected (nothing was changed)";
    }
    return "?";
}

// The check's differences, grouped as the undo names them: table, category, keys.
std::vector<std::string> CheckRefusals(const safety::Comparison& comparison, int run) {
    std::vector<std::string> reasons;
    const std::string head = "the check of run " + std::to_string(run) + " does not hold: ";
    for (const std::string& problem : comparison.problems) reasons.push_back(head + problem);
    for (const safety::TableComparison& table : comparison.tables) {
        std::map<std::tuple<int, std::string, std::string>, std::vector<std::string>> groups;
        for (const safety::RowDifference& d : table.differences)
            if (d.bearing == safety::Bearing::RunsEffect) groups[{static_cast<int>(d.kind), safety::CategoryText(d.expected), safety::CategoryText(d.found)}].push_back(
                d.key.empty() ? d.detail : d.key);
        for (const auto& [group, keys] : groups) {
            const auto& [kind, expected, found] = group;
            std::string what;
            switch (static_cast<safety::Mismatch>(kind)) {
                case safety::Mismatch::Category: what = "category " + found + " where the run gives " + expected; break;
                case safety::Mismatch::Missing: what = "category " + expected + ", rows of the snapshot that are gone"; break;
                case safety::Mismatch::Content: what = "category " + expected + ", columns that differ from the run's"; break;
                case safety::Mismatch::CopyMissing: what = "category " + expected + ", copies of the run that are not there"; break;
                case safety::Mismatch::Column: what = "category " + expected + ", other columns changed on rows the run moved"; break;
            }
            std::string list;
            for (std::size_t i = 0; i < keys.size() && i < 20; ++i) list += (i ? ", " : "") + keys[i];
            if (keys.size() > 20) list += " ... (" + std::to_string(keys.size()) + ")";
            reasons.push_back(head + table.table + ", " + what + ", keys " + list);
        }
    }
    for (const safety::RateLine& rate : comparison.rates)
        if (rate.differs)
            reasons.push_back(head + "InvVat, category " + safety::CategoryText(rate.category) + ", VAT category " +
                              safety::CategoryText(rate.vatCategory) + ": the rate differs from the run's");
    if (reasons.empty()) reasons.push_back(head + "the rows do not bear the record out");
    return reasons;
}

void WriteUndoReport(std::ostream& out, const UndoExecution& e) {
    out << "qorvat " << (e.mode == Mode::Plan ? "plan" : "run") << " undo\n";
    // What the journal, the books and the driver wrote reaches the terminal
    // escaped, as every other command of qorvat shows it.
    const auto shown = [](const std::string& text) { return TerminalText(text); };
    for (const std::string& record : e.passedOver)
        out << "passed over, made on another company: " << shown(record) << "\n";
    out << "database: " << shown(e.database) << "\n";
    if (e.undone.run > 0)
        out << "undoes: run " << e.undone.run << ", " << shown(e.undone.procedure) << ", " << shown(e.undone.time)
            << (e.undoneBy.empty() ? "" : ", " + shown(e.undoneBy)) << "\n";
    if (e.checkHolds)
        out << "check of the run: "
            << (!*e.checkHolds          ? "does not hold"
                : e.barStatementItems ? "holds but for the choice of the items, which the undo takes from the snapshot"
                                      : "holds")
            << "\n";
    std::size_t n = 0;
    for (const StatementEntry& s : e.statements) out << "[" << ++n << "] " << shown(s.sql) << "\n    " << shown(StatementDetails(s)) << "\n";
    if (!e.statements.empty()) {
        out << "rows per table:\n";
        // The rows that are known, always as a number: a statement without
        // its count has failed, and the failure says so below.
        for (const TableTotal& t : TableTotals(e.statements))
            out << "  " << t.table << ": " << t.statements << (t.statements == 1 ? " statement, " : " statements, ")
                << t.rows << " rows\n";
    }
    for (const auto& [table, keys] : e.later)
        out << "written after the run, left as they are: " << shown(table) << " " << keys.size() << " (keys "
            << shown(ShownKeys(keys, e.names.count(table) ? e.names.at(table) : KeyNames())) << ")\n";
    for (const auto& [table, rows] : e.changedSince) {
        std::string list;
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i) list += (i ? ", " : "") + rows[i];
        if (rows.size() > 20) list += " ... (" + std::to_string(rows.size()) + ")";
        out << "changed since the snapshot, not by the run, left as they are: " << shown(table) << " " << rows.size()
            << " (keys " << shown(list) << ")\n";
    }
    for (const std::string& reason : e.refusals) out << "refused: " << shown(reason) << "\n";
    if (!e.failed.empty()) out << "failed: " << shown(e.failed) << "\n";
    if (!e.raised.empty()) out << "failure: " << shown(e.raised) << "\n";
    out << "outcome: " << EndingText(e) << "\n";
}

journal::RunRecord RecordOf(const UndoExecution& e, const journal::Stamp& stamp) {
    journal::RunRecord record = StampedRecord(stamp, e.mode == Mode::Plan ? "plan undo" : "run undo");
    record.target = DataSourceOf(e.database);
    record.database = e.serverDatabase;
    if (e.undone.run > 0) record.undoes = e.undone;
    record.statements = StatementRecordsOf(e.statements);
    record.outcome = OutcomeOf(e.ending);
    record.status = ExitOf(e) == kExitDone ? 0 : ExitOf(e);
    std::string detail;
    for (const std::string& reason : e.refusals) detail += (detail.empty() ? "" : "\n") + reason;
    if (!e.failed.empty()) detail = e.failed;
    if (!e.raised.empty()) {
        record.outcome = journal::Outcome::Interrupted;
        record.status.reset();
        detail = e.raised;
    }
    record.detail = detail;
    return record;
}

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

// The statements, in order, inside the unit of work; each must touch the
// rows it names and no other. False, with e.failed said, at the first that
// does not. A request to stop raises after the statement it cancelled.
bool Send(const UndoPlan& plan, HostBusinessObject& pLockedObj, standin::StandinSession& session, UndoExecution& e,
          const Target& target, StopPoint& stop) {
    standin::StatementRecord last;
    session.SetStatementObserver([&](const standin::StatementRecord& record) { last = record; });
    struct Unwatch {
        standin::StandinSession& session;
        ~Unwatch() { session.SetStatementObserver(nullptr); }
    } unwatch{session};
    for (const UndoStatement& s : plan.statements) {
        last = {};
        const int32_t status = Execute(s, pLockedObj, session);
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
            e.failed = "[" + std::to_string(e.statements.size()) + "] touched " + std::to_string(entry.rows) +
                       " rows of " + s.table + ", not the " + std::to_string(s.rows) +
                       " it names: the rows changed after they were read";
            return false;
        }
    }
    return true;
}

std::string Unproven(int run, const safety::ClaimError& failure) {
    return "the record of run " + std::to_string(run) + " cannot be borne out: " + failure.what();
}

// A field of the chosen record as it stands, for the undo's own record when
// the run's record could not be read as a claim.
std::string RecordText(const JsonValue& record, const char* field) {
    const JsonValue* value = record.find(field);
    return value && value->isText() ? value->text() : std::string();
}

}  // namespace

int ExecuteUndo(const UndoRequest& req, std::ostream& out, std::ostream& err, const UndoConsent& consent) {
    Target target;
    safety::Snapshot before;
    safety::JournalRun chosen;
    safety::RunClaim claim;
    std::vector<std::string> passedOver;
    // A record the rows cannot bear out is a refusal of the undo, recorded
    // as one, not a command line to mend.
    std::string unproven;
    const std::string journalPath = UndoJournalPath(req);
    try {
        target = ResolveTarget(req.connect, req.configPath, req.databaseKind);
        before = safety::LoadSnapshot(req.beforePath);
        std::ifstream in(std::filesystem::path(journalPath), std::ios::binary);
        if (!in) throw UsageError(CannotBeRead("the journal", journalPath));
        const std::vector<safety::JournalRun> runs = safety::ReadJournalRuns(in, err);
        const safety::RunPlace place =
            safety::PlaceRun(runs, safety::FactsOf(before, req.beforePath), req.run, req.passOver);
        chosen = *place.run;
        passedOver = safety::PassedOver(place);
        try {
            claim = safety::ClaimOf(chosen.record, chosen.number);
        } catch (const safety::ClaimError& failure) {
            unproven = Unproven(chosen.number, failure);
            claim.time = RecordText(chosen.record, "time");
            claim.procedure = RecordText(chosen.record, "procedure");
            claim.user = RecordText(chosen.record, "user");
            claim.computer = RecordText(chosen.record, "computer");
        }
        // A snapshot of one company's books never puts back another's.
        const std::string dataSource = DataSourceOf(StripPasswords(target.config.connection));
        if (!before.target.empty() && !dataSource.empty() && before.target != dataSource)
            throw UsageError("the snapshot was taken of " + before.target + ", and this undo would change " + dataSource);
    } catch (const std::exception& failure) {
        err << "qorvat: " << RedactPasswords(failure.what(), target.secrets) << "\n";
        return kExitUsage;
    }

    journal::FileJournal journal = MachineJournal({std::filesystem::path(journalPath)}, req.journalPath.empty());
    const journal::Stamp stamp = journal.Now();
    const journal::AppendResult probe = journal.Append("");
    if (!probe.written) {
        err << "qorvat: the journal " << journalPath << " cannot be opened for appending" << AppendReason(probe) << "\n";
        return kExitUsage;
    }

    UndoExecution e;
    e.mode = req.mode;
    e.database = StripPasswords(target.config.connection);
    e.passedOver = passedOver;
    e.undone = {chosen.number, claim.time, claim.procedure};
    e.undoneBy = claim.user + "@" + claim.computer;
    const auto finish = [&] {
        std::ostringstream report;
        WriteUndoReport(report, e);
        out << RedactPasswords(report.str()) << std::flush;
        const journal::AppendResult written = journal.Append(journal::FormatRecord(RecordOf(e, stamp)));
        if (!written.written)
            err << "qorvat: the record could not be written to " << journalPath << AppendReason(written) << "\n";
        return ExitOf(e);
    };
    if (!unproven.empty()) {
        e.refusals.push_back(unproven);
        return finish();
    }

    // From the connection on, a stop is a request to the undo: it rolls back
    // and is recorded. Before it nothing has touched the database.
    StopRequests stops;
    std::shared_ptr<standin::StandinSession> session;
    try {
        session = standin::StandinSession::Connect(target.config);
    } catch (const std::exception& failure) {
        e.ending = Ending::ConnectionFailed;
        e.raised = "no connection: " + HideSecrets(failure.what(), target.secrets);
        if (stops.Requested()) {
            e.stopExitCode = stops.Requested();
            e.raised = StoppedBy(stops) + " before anything was run";
        }
        return finish();
    }

    // The reads wait for no lock as a rule, but a request cancels them as
    // it cancels the statements of the unit.
    StopPoint stop(stops, [&session] { session->CancelRunning(); });
    // The undo has ended: a request from here on stops nothing.
    const auto end = [&] {
        stop.Close();
        if (stop.CutShort()) {
            e.stopExitCode = stops.Requested();
            e.failed.clear();
            e.refusals.clear();
            e.raised = StoppedBy(stops) + (!e.statements.empty() ? "; the changes of the undo were rolled back"
                                           : e.inUnit ? "; its unit of work was rolled back before anything was changed"
                                                      : " before anything was changed");
            e.ending = req.mode == Mode::Plan ? Ending::Planned : Ending::RolledBack;
        }
        return finish();
    };

    UndoPlan plan;
    safety::RunCheck check;
    try {
        e.serverDatabase = safety::SessionDatabase(*session);
        safety::TableProgress progress(out, StdoutIsTerminal());
        check = safety::CheckRun(*session, before, claim, progress.Callback());
        stop.Here();
        const safety::Verdict verdict = check.GetVerdict();
        // Rows changed since the snapshot that the run did not touch stay as
        // they are; the undo puts back only the run's own rows. An item
        // change chosen by a statement takes its keys from the snapshot.
        e.checkHolds = verdict == safety::Verdict::Holds || verdict == safety::Verdict::HoldsWithChangesSince ||
                       verdict == safety::Verdict::HoldsBarStatementItems;
        e.barStatementItems = verdict == safety::Verdict::HoldsBarStatementItems;
        if (verdict == safety::Verdict::Unfit) {
            e.refusals = check.refusals;
            e.unfit = true;
            return end();
        }
        if (verdict == safety::Verdict::ShowsRunDone) {
            e.refusals.push_back("the snapshot shows run " + std::to_string(chosen.number) +
                                 " done already: it was taken after the run, and putting it back would undo nothing");
            return end();
        }
        if (!*e.checkHolds) {
            e.refusals = CheckRefusals(check.comparison, chosen.number);
            return end();
        }
        for (const safety::TableComparison& table : check.comparison.tables)
            for (const safety::RowDifference& d : table.differences)
                e.changedSince[table.table].push_back(d.key + (d.kind == safety::Mismatch::Missing ? " (gone)" : " (" + d.detail + ")"));
        plan = PlanUndo(UndoInputsOf(before, check.found, claim));
        // The proof before the commit needs the check's differences alone:
        // the books it read and the state it worked out go before the books are read again.
        check.found = {};
        check.expected = {};
    } catch (const NotAKey& failure) {
        plan.refusals.push_back(failure.what());
    } catch (const safety::ClaimError& failure) {
        plan.refusals.push_back(Unproven(chosen.number, failure));
    } catch (const std::exception& failure) {
        // Nothing was sent: the reads failed before the unit of work.
        e.raised = "the books could not be read: " + HideSecrets(failure.what(), target.secrets);
        e.ending = Ending::RolledBack;
        stop.Failed();
        return end();
    }
    e.later = plan.later;
    e.names = plan.names;
    if (!plan.refusals.empty()) {
        e.refusals = plan.refusals;
        return end();
    }

    // Asked with no unit of work open; a no ends it unrecorded, as nothing began.
    if (!consent(chosen, plan.statements.size(), [&stops] { return stops.Requested() != 0; }))
        return stops.Requested() ? stops.Requested() : kExitDeclined;
    try {
        stop.Here();
        standin::HostUnitOfWork unit(*session);
        e.inUnit = true;
        const std::vector<std::string> strangers =
            TakeCategoryLocks(*session, safety::ServerKindOf(safety::ServerProduct(*session)), plan.locks);
        stop.Here();
        if (!strangers.empty()) {
            e.refusals = strangers;
            e.ending = Ending::Refused;
            unit.End(1);
            return end();
        }
        bool sent = Send(plan, unit.pLockedObj(), *session, e, target, stop);
        stop.Here();
        if (sent) {
            // Before the commit: the books as the undo leaves them, read in its own unit.
            safety::TableProgress progress(out, StdoutIsTerminal());
            safety::SnapshotOptions options = safety::OptionsOf(before);
            options.progress = progress.Callback();
            const safety::Snapshot now = safety::ReadBooksHere(*session, options);
            progress.Finish();
            const std::vector<std::string> shortfalls = UndoShortfalls(before, check, now);
            stop.Here();
            for (const std::string& shortfall : shortfalls)
                e.refusals.push_back("the undo does not give back the snapshot: " + shortfall);
            e.unproven = !shortfalls.empty();
            sent = shortfalls.empty();
        }
        const bool commit = sent && req.mode == Mode::Run;
        e.ending = req.mode == Mode::Plan && sent ? Ending::Planned
                   : commit                       ? Ending::Committed
                                                  : Ending::RolledBack;
        unit.End(commit ? 0 : 1);
    } catch (const std::exception& failure) {
        // The unit went away unended, and rolled back.
        e.raised = HideSecrets(failure.what(), target.secrets);
        e.ending = Ending::RolledBack;
        stop.Failed();
    }
    return end();
}

}  // namespace qor::companion::undo
