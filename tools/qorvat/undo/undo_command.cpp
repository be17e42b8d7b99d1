#include "undo/undo_command.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/failure.h"
#include "base/file_identity.h"
#include "base/file_problem.h"
#include "base/platform.h"
#include "base/redaction.h"
#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "journal/record_format.h"
#include "json/json_value.h"
#include "procedure/execution.h"
#include "server/lock_watch.h"
#include "procedure/progress.h"
#include "procedure/run_record_of.h"
#include "procedure/statement_log.h"
#include "run_journal/machine_journal.h"
#include "run_journal/run_trace.h"
#include "safety/check/check_on_server.h"
#include "safety/check/comparison.h"
#include "safety/check/run_claim.h"
#include "safety/check/same_books.h"
#include "safety/check/snapshot_place.h"
#include "safety/check/statement_steps.h"
#include "safety/read/snapshot_reader.h"
#include "safety/snapshot/snapshot.h"
#include "server/database_target.h"
#include "server/server_identity.h"
#include "server/stop_point.h"
#include "server/stop_requests.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_session.h"
#include "undo/books_found.h"
#include "undo/category_locks.h"
#include "undo/key_condition.h"
#include "undo/named_items.h"
#include "undo/undo_inputs.h"
#include "undo/undo_plan.h"
#include "undo/undo_proof.h"
#include "undo/undo_report.h"
#include "undo/undo_send.h"

namespace qor::qorvat::undo {
namespace {

constexpr const char* kUndoReach = "this undo would change";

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
    std::vector<safety::LaterRun> later;  // that may have written the rows the undo would put back
    // A record the rows cannot bear out is a refusal of the undo, recorded
    // as one, not a command line to mend.
    std::string unproven;
    const std::string journalPath = UndoJournalPath(req);
    try {
        // The undo's record is appended to the journal: never into the
        // snapshot it puts back or the configuration.
        if (const auto over = WrittenOver(journalPath, {{"--before", req.beforePath},
                                                        {"--config", req.configPath},
                                                        {"--settings", req.settingsPath}}))
            throw UsageError(WouldWriteOver("the journal", journalPath, *over, "name another journal with --journal"));
        if (const std::optional<std::string> unwritable = Unwritable("the journal", journalPath))
            throw WriteFailed(*unwritable);
        target = ResolveTarget(req.connect, req.configPath, req.databaseKind);
        before = safety::LoadSnapshot(req.beforePath);
        std::ifstream in(std::filesystem::path(journalPath), std::ios::binary);
        if (!in) throw UsageError(CannotBeRead("the journal", journalPath));
        const std::vector<safety::JournalRun> runs = safety::ReadJournalRuns(in, err);
        const safety::RunPlace place = [&] {
            try {
                return safety::PlaceRun(runs, safety::FactsOf(before, req.beforePath, req.sameServers), req.run, req.passOver);
            } catch (const UsageError& why) {
                throw UsageError(std::string(why.what()) + "\n(the journal " + TerminalText(FullPath(journalPath)) + ")");
            }
        }();
        chosen = *place.run;
        passedOver = safety::PassedOver(place);
        for (const safety::JournalRun* r : place.after) later.push_back(safety::LaterRunOf(*r, safety::Described(*r)));
        try {
            claim = safety::ClaimOf(chosen.record, chosen.number);
        } catch (const safety::ClaimError& failure) {
            unproven = Unproven(chosen.number, failure);
            claim.time = RecordText(chosen.record, "time");
            claim.procedure = RecordText(chosen.record, "procedure");
            claim.user = RecordText(chosen.record, "user");
            claim.computer = RecordText(chosen.record, "computer");
        }
        // A snapshot of one company's books never puts back another's; the
        // server's name for the session decides once connected.
        if (const auto elsewhere =
                safety::OtherTarget(before, DataSourceOf(StripPasswords(target.config.connection)), kUndoReach))
            throw UsageError(*elsewhere);
    } catch (const std::exception& failure) {
        // A snapshot that cannot be read or is not one: the line names the wrong file.
        const int code = ExitCodeOf(failure);
        return Fail(err, code == kExitHostFailure ? kExitUsage : code, failure.what(), target.secrets);
    }

    journal::FileJournal journal = MachineJournal({std::filesystem::path(journalPath)}, req.journalPath.empty());
    RunTrace trace(journal, journalPath);
    const journal::Stamp stamp = journal.Now();
    const journal::AppendResult probe = journal.Append("");
    if (!probe.written) {
        return Fail(err, kExitWriteFailed,
                    "the journal " + FullPath(journalPath) + " cannot be opened for appending" + AppendReason(probe));
    }

    UndoExecution e;
    e.mode = req.mode;
    e.database = StripPasswords(target.config.connection);
    e.passedOver = passedOver;
    e.undone = {chosen.number, claim.time, claim.procedure};
    e.undoneBy = claim.user + "@" + claim.computer;
    const auto finish = [&] {
        std::ostringstream report;
        std::ostringstream problems;
        WriteUndoReport(report, problems, e);
        // Why it did not end well comes just before how it ended.
        const std::string text = RedactPasswords(std::move(report).str());
        const std::size_t outcome = text.rfind("outcome: ");
        out << text.substr(0, outcome) << std::flush;
        err << RedactPasswords(std::move(problems).str()) << std::flush;
        out << text.substr(outcome == std::string::npos ? text.size() : outcome) << std::flush;
        const journal::AppendResult written = trace.Ended(RecordOf(e, stamp));
        // The undo has ended: its code says how, the one thing a script must know.
        if (!written.written)
            err << FailureText("the record could not be written to " + FullPath(journalPath) + AppendReason(written));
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
    safety::CheckedRun check;
    try {
        safety::TableProgress progress(out, StdoutIsTerminal());
        e.serverDatabase = SessionDatabase(*session);
        e.server = SessionServer(*session, target.config.serverName);
        if (auto elsewhere = safety::OtherServer(before, e.server, req.sameServers, kUndoReach);
            elsewhere || (elsewhere = safety::OtherDatabase(before, e.serverDatabase, kUndoReach))) {
            e.refusals.push_back(*elsewhere);
            e.unfit = true;
            return end();
        }
        check = safety::CheckOnServer(*session, before, claim, progress.Callback());
        stop.Here();
        const safety::Verdict verdict = check.GetVerdict();
        // Rows changed since the snapshot that the run did not touch stay as
        // they are; the undo puts back only the run's own rows. An item
        // change chosen by a statement takes its keys from the snapshot.
        e.checkHolds = verdict == safety::Verdict::Holds || verdict == safety::Verdict::HoldsWithChangesSince ||
                       verdict == safety::Verdict::HoldsBarStatementItems ||
                       verdict == safety::Verdict::HoldsOnCoveredColumns;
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
            e.refusals = CheckRefusals(check.comparison, chosen.number, later);
            return end();
        }
        e.refusals = NamedItemsRefusals(req.items, check, chosen.number);
        if (!e.refusals.empty()) return end();
        for (const safety::TableComparison& table : check.comparison.tables)
            for (const safety::RowDifference& d : table.differences)
                e.changedSince[table.table].push_back(d.key + (d.kind == safety::Mismatch::Missing ? " (gone)" : " (" + d.detail + ")"));
        UndoInputs inputs = UndoInputsOf(before, BooksFoundBy(check), claim);
        if (check.statementItems)
            for (std::string& left : LeaveUnnamedItems(inputs, check, req.items))
                e.changedSince[safety::kItemTable.name].push_back(std::move(left));
        // The proof before the commit needs the check's differences alone:
        // the books it read and the state it worked out go before the plan.
        check.found = {};
        check.expected = {};
        plan = PlanUndo(inputs);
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
        e.refusals = LaterRunsInTheWay(check.comparison, chosen.number, later);
        e.refusals.insert(e.refusals.end(), plan.refusals.begin(), plan.refusals.end());
        return end();
    }

    // What the check could not prove is said before the question, so that
    // the yes is given knowing it; the undo may then go on.
    const std::vector<std::string> notCovered = check.NotCovered();
    if (!notCovered.empty()) {
        out << "not proven, no digest covers them:";
        for (std::size_t i = 0; i < notCovered.size(); ++i) out << (i ? ", " : " ") << TerminalText(notCovered[i]);
        out << "\n";
    }
    // Asked with no unit of work open; a no ends it unrecorded, as nothing began.
    if (!consent(chosen, plan.statements.size(), [&stops] { return stops.Requested() != 0; }))
        return stops.Requested() ? stops.Requested() : kExitDeclined;
    try {
        stop.Here();
        standin::HostUnitOfWork unit(*session);
        e.inUnit = true;
        bool sent = false;
        {
            // The locking read of each category counts as the run's
            // statements do, and says so while it waits for another
            // session's rows.
            const bool terminal = StdoutIsTerminal();
            std::optional<LockWatch> watch;
            if (terminal) watch.emplace(*session, target.config);
            Progress progress(out, terminal, plan.locks.size() + plan.statements.size(),
                              [&watch] { return watch && watch->Waits(); });
            std::vector<std::string> strangers;
            try {
                strangers = TakeCategoryLocks(*session, safety::ServerKindOf(safety::ServerProduct(*session)), plan.locks,
                                              [&] {
                                                  progress.StatementDone();
                                                  stop.Here();
                                              });
            } catch (const CategoryLockFailed& failure) {
                // A failed statement of the undo: rolled back, as the run's are.
                progress.Finish();
                e.failed = HideSecrets(failure.what(), target.secrets);
                e.ending = Ending::RolledBack;
                stop.Failed();
                unit.End(1);
                return end();
            }
            stop.Here();
            if (!strangers.empty()) {
                progress.Finish();
                e.refusals = strangers;
                e.ending = Ending::Refused;
                unit.End(1);
                return end();
            }
            sent = Send(plan, unit.pLockedObj(), *session, e, target, stop, progress);
            progress.Finish();
        }
        // The statements sent stand in the undo's own record from here on.
        plan = {};
        stop.Here();
        if (sent) {
            // Before the commit: the books as the undo leaves them, read in its own unit.
            safety::TableProgress progress(out, StdoutIsTerminal());
            safety::SnapshotOptions options = safety::OptionsOf(before);
            options.progress = progress.Callback();
            ProvenAsRead proven(before, check);
            options.sink = &proven;
            const safety::Snapshot now = safety::ReadBooksHere(*session, options);
            progress.Finish();
            const std::vector<std::string> shortfalls = UndoShortfalls(before, check, now, proven.Proven());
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
        if (commit) trace.Begun(RecordOf(e, stamp), err);
        unit.End(commit ? 0 : 1);
    } catch (const std::exception& failure) {
        // The unit went away unended, and rolled back.
        e.raised = HideSecrets(failure.what(), target.secrets);
        e.ending = Ending::RolledBack;
        stop.Failed();
    }
    return end();
}

}  // namespace qor::qorvat::undo
