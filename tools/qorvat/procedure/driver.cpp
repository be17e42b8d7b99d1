#include "procedure/driver.h"

#include <filesystem>
#include <sstream>

#include "base/failure.h"
#include "base/file_identity.h"
#include "base/file_problem.h"
#include "base/platform.h"
#include "base/question_terminal.h"
#include "base/redaction.h"
#include "base/terminal_text.h"
#include "engine/statuses.h"
#include "journal/record_format.h"
#include "procedure/category_names.h"
#include "procedure/confirmation.h"
#include "procedure/execution.h"
#include "procedure/item_codes.h"
#include "procedure/offline_host.h"
#include "procedure/progress.h"
#include "procedure/rate_notes.h"
#include "procedure/run_preview.h"
#include "procedure/run_record_of.h"
#include "procedure/settings_source.h"
#include "procedure/unlisted_categories.h"
#include "run_journal/machine_journal.h"
#include "server/database_target.h"
#include "server/lock_watch.h"
#include "server/server_identity.h"
#include "server/stop_point.h"
#include "server/stop_requests.h"
#include "run_journal/run_trace.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_dictionary.h"
#include "standin/standin_session.h"

namespace qor::qorvat {
namespace {

// Any kind but 30 gives the SQL Server forms; 0 stands for them here.
constexpr int32_t kSqlServerKind = 0;

void RequireFolderOf(const std::string& what, const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ignored;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ignored))
        throw UsageError("the folder of " + what + " " + FullPath(file) + " does not exist");
}

int32_t OfflineKind(const Invocation& inv) {
    if (inv.databaseKind) return *inv.databaseKind;
    return inv.dialect == Dialect::SqlServer ? kSqlServerKind : engine::kOracleDatabaseKind;
}

Outcome RunProcedure(const Invocation& inv, const std::optional<TransferPlan>& plan, HostSession& session,
                     HostBusinessObject& pLockedObj, StatementLog& journal, ServerKind kind) {
    switch (inv.procedure.value()) {
        case Procedure::Switch: return RunSwitch(inv.switchInput, pLockedObj);
        case Procedure::Transfer: return RunTransfer(*plan, pLockedObj);
        case Procedure::Items: return RunItems(inv.items, session, journal, kind);
    }
    return {};
}

// The procedure on the host that records and touches nothing.
void OfflinePass(const Invocation& inv, const std::optional<TransferPlan>& plan, int32_t kind, Execution& e) {
    auto session = std::make_shared<OfflineSession>(kind, e.journal);
    if (inv.procedure == Procedure::Items)
        session->AnswerQueries({Value(int32_t{1}), Value(int32_t{inv.items.currentCategory.value_or(0)})});
    const std::shared_ptr<HostBusinessObject> locked = session->LockedObject();
    e.databaseKind = kind;
    e.outcome = RunProcedure(inv, plan, *session, *locked, e.journal,
                             inv.dialect == Dialect::SqlServer ? ServerKind::SqlServer : ServerKind::Other);
}

StatementEntry EntryOf(const standin::StatementRecord& record, const Target& target) {
    StatementEntry entry;
    entry.sql = record.sql;
    if (record.hasParameter) entry.rate = record.parameter;
    entry.rows = record.rowCount;
    entry.status = record.status;
    entry.error = HideSecrets(record.error, target.secrets);
    entry.elapsedMs = record.elapsedMs;
    return entry;
}

std::string Describe(const Invocation& inv, const std::optional<TransferPlan>& plan, const CategoryNames& names = {}) {
    switch (inv.procedure.value()) {
        case Procedure::Switch: return DescribeSwitch(inv.switchInput, names);
        case Procedure::Transfer: return plan ? DescribeTransfer(*plan, names) : "(not accepted)";
        case Procedure::Items: return DescribeItems(inv.items, names);
    }
    return "";
}

// What the run will do, and whether it may: read before any unit of work, so
// that nothing is held open while a person reads it and answers.
enum class Go { On, Refused, Declined };

Go LookFirst(const Invocation& inv, const std::optional<TransferPlan>& plan, standin::StandinSession& session,
             const StopRequests& stops, std::ostream& out, std::ostream& err, Execution& e) {
    e.names = ReadCategoryNames(session);
    e.inputs = Describe(inv, plan, e.names);
    e.namesNotRead = NamesNotRead(e.names, inv.procedure == Procedure::Items, false);
    const RunPreview preview = PreviewRun(inv, plan, e.names, session);
    if (!preview.refusal.empty()) {
        e.outcome = {Verdict::Refused, engine::kStatusRefusedInput, preview.refusal};
        e.ending = Ending::Refused;
        return Go::Refused;
    }
    if (inv.mode == Mode::Plan) {
        out << RedactPasswords(preview.what) << std::flush;
        return Go::On;
    }
    // The person waits at the terminal, wherever standard output goes.
    std::ostream& asked = inv.yes ? err : QuestionOutput();
    Confirmation confirmation(inv.yes, asked, [&stops] { return ReadStdinLine([&stops] { return stops.Requested() != 0; }); });
    if (confirmation.Ask(RedactPasswords(preview.what), preview.unnamed) && !stops.Requested()) return Go::On;
    // Nothing ran and nothing is recorded: the run never began.
    asked << NotRunAtTheQuestion(stops.Requested() != 0) << "\n" << std::flush;
    return Go::Declined;
}

class Finisher {
public:
    Finisher(const Invocation& inv, std::ostream& out, std::ostream& err)
        : inv_(inv), out_(out), err_(err), journal_(MachineJournal({std::filesystem::path(LogFilePath(inv))}, inv.logPath.empty())),
          trace_(journal_, FullPath(LogFilePath(inv))) {}

    // A run against a database leaves a record; an offline plan touches none.
    bool Records() const { return !inv_.offline; }

    // Tries the journal and takes the stamp before anything runs, so that a
    // run is never left unrecorded and its time is its start.
    bool OpenJournal() {
        if (!Records()) return true;
        stamp_ = journal_.Now();
        const journal::AppendResult probe = journal_.Append("");
        if (probe.written) return true;
        Fail(err_, kExitWriteFailed,
             "the journal " + FullPath(LogFilePath(inv_)) + " cannot be opened for appending" + AppendReason(probe));
        return false;
    }

    // Just before the commit: the run's inputs and the statements it sent.
    void Begun(const Execution& e, const std::optional<TransferPlan>& plan) {
        if (Records()) trace_.Begun(RunRecordOf(inv_, plan, e, stamp_), err_);
    }

    // What came from outside had the given passwords hidden as it came in;
    // the report and the record each hide every attribute's password, once,
    // as they are written.
    int Finish(const Execution& e, const std::optional<TransferPlan>& plan) {
        std::ostringstream report;
        std::ostringstream problems;
        WriteReport(report, problems, e);
        // Why it did not end well comes just before how it ended.
        const std::string text = RedactPasswords(report.str());
        const std::size_t outcome = text.rfind("outcome: ");
        out_ << text.substr(0, outcome) << std::flush;
        err_ << RedactPasswords(problems.str()) << std::flush;
        out_ << text.substr(outcome == std::string::npos ? text.size() : outcome) << std::flush;
        if (Records()) {
            const journal::AppendResult result = trace_.Ended(RunRecordOf(inv_, plan, e, stamp_));
            // The run has ended: its code says how, the one thing a script must know.
            if (!result.written)
                err_ << FailureText("the record could not be written to " + FullPath(LogFilePath(inv_)) + AppendReason(result));
        }
        return ExitCode(e);
    }

private:
    const Invocation& inv_;
    std::ostream& out_;
    std::ostream& err_;
    journal::FileJournal journal_;
    RunTrace trace_;
    journal::Stamp stamp_;
};

// The run was stopped by a request: the record says so in its detail.
void Stopped(const StopRequests& stops, Execution& e) {
    e.stopExitCode = stops.Requested();
    e.failure = StoppedBy(stops) +
                (e.ending == Ending::ConnectionFailed ? " before anything was run"
                                                      : "; the changes of the run were rolled back");
}

}  // namespace

int Execute(const Invocation& given, std::ostream& out, std::ostream& err) {
    // The items' codes are read to their keys once connected; the record and
    // the statements then take the keys.
    Invocation inv = given;
    Finisher finisher(inv, out, err);
    Target target;
    std::optional<std::array<settings::RateArray, 2>> defaults;
    try {
        // Neither the settings file nor the journal makes a folder of its own.
        if (!inv.settingsPath.empty()) RequireFolderOf("--settings", inv.settingsPath);
        if (finisher.Records())
            if (const std::optional<std::string> unwritable = Unwritable("the journal", LogFilePath(inv)))
                throw WriteFailed(*unwritable);
        // The record is appended to the journal, and a committed transfer
        // writes the settings: neither into a file that another option names.
        const NamedFile config{"--config", inv.configPath};
        if (finisher.Records())
            if (const auto over = WrittenOver(LogFilePath(inv), {config, {"--settings", inv.settingsPath}}))
                throw UsageError(WouldWriteOver("the journal", LogFilePath(inv), *over, "name another journal with --journal"));
        if (inv.procedure == Procedure::Transfer)
            if (const auto over = WrittenOver(inv.settingsPath, {config}))
                throw UsageError(WouldWriteOver("the settings file", inv.settingsPath, *over, "name the add-in's settings file"));
        if (!inv.offline) target = ResolveTarget(inv.connect, inv.configPath, inv.databaseKind);
        if (inv.procedure == Procedure::Transfer && !inv.settingsPath.empty()) {
            if (!std::filesystem::is_regular_file(std::filesystem::path(inv.settingsPath)))
                throw UsageError("the settings file " + FullPath(inv.settingsPath) + " does not exist");
            defaults = LoadDefaultRates(inv.settingsPath, err);
        }
    } catch (const std::exception& failure) {
        return Fail(err, failure, target.secrets);
    }
    if (!finisher.OpenJournal()) return kExitWriteFailed;

    Execution e;
    e.mode = *inv.mode;
    e.procedure = *inv.procedure;
    e.offline = inv.offline;
    e.database = inv.offline ? "none (offline)" : StripPasswords(target.config.connection);
    e.databaseKind = inv.offline ? OfflineKind(inv) : target.config.databaseKind;
    // The lists the host will give once connected are its configuration's:
    // a refusal before the connection names the categories as a run does.
    if (!inv.offline) e.names = CategoryNamesOf(std::make_shared<standin::StandinDictionary>(target.config.valueLists));
    const auto describe = [&](const std::optional<TransferPlan>& judged) {
        e.inputs = Describe(inv, judged, e.names);
        e.namesNotRead = NamesNotRead(e.names, inv.procedure == Procedure::Items, inv.offline);
    };

    std::optional<TransferPlan> plan;
    if (inv.procedure == Procedure::Transfer) {
        try {
            plan = PrepareTransfer(inv.transfer, defaults);
        } catch (const Refused& refusal) {
            describe(plan);
            e.outcome = {Verdict::Refused, engine::kStatusRefusedInput, refusal.what()};
            e.ending = Ending::Refused;
            return finisher.Finish(e, plan);
        }
    }
    describe(plan);

    // The engine judges the inputs before it runs anything; asking it on the
    // offline host refuses them before a connection is made, and counts the
    // statements for the progress line.
    std::size_t expected = 1;
    if (inv.offline || inv.procedure != Procedure::Items) {
        Execution dry;
        OfflinePass(inv, plan, e.databaseKind, dry);
        if (inv.offline || dry.outcome.verdict == Verdict::Refused) {
            e.journal = std::move(dry.journal);
            e.offlineStatements = true;
            e.outcome = dry.outcome;
            e.ending = e.outcome.verdict == Verdict::Refused ? Ending::Refused : Ending::Planned;
            return finisher.Finish(e, plan);
        }
        expected = dry.journal.statements().size();
    }

    // A category that the configuration's lists leave out is one no dialog
    // offers: refused before the connection, as the engine's own refusals.
    if (const std::string unlisted = UnlistedRefusal(UnlistedCategories(inv, plan, e.names), target.config.listsGiven,
                                                     e.names, FullPath(inv.configPath));
        !unlisted.empty()) {
        e.outcome = {Verdict::Refused, engine::kStatusRefusedInput, unlisted};
        e.ending = Ending::Refused;
        return finisher.Finish(e, plan);
    }

    // From the connection on, a stop is a request to the run: it rolls back
    // and is recorded. Before it nothing has touched the database.
    StopRequests stops;
    std::shared_ptr<standin::StandinSession> session;
    try {
        session = standin::StandinSession::Connect(target.config);
    } catch (const std::exception& failure) {
        e.ending = Ending::ConnectionFailed;
        e.failure = HideSecrets(failure.what(), target.secrets);
        if (stops.Requested()) Stopped(stops, e);
        return finisher.Finish(e, plan);
    }
    e.databaseKind = session->DatabaseKind();

    try {
        e.serverDatabase = SessionDatabase(*session);
        e.server = SessionServer(*session, target.config.serverName);
        if (!inv.items.codes.empty()) {
            if (std::string why = ResolveItemCodes(inv.items, *session); !why.empty()) {
                e.outcome = {Verdict::Refused, engine::kStatusRefusedInput, why};
                e.ending = Ending::Refused;
                return finisher.Finish(e, plan);
            }
            describe(plan);
        }
        switch (LookFirst(inv, plan, *session, stops, out, err, e)) {
            case Go::On: break;
            case Go::Refused: return finisher.Finish(e, plan);
            case Go::Declined:
                return stops.Requested() ? stops.Requested() : kExitDeclined;
        }
    } catch (const std::exception& failure) {
        e.failure = "the books could not be read: " + HideSecrets(failure.what(), target.secrets);
        e.ending = Ending::RolledBack;
        if (stops.Requested()) Stopped(stops, e);
        return finisher.Finish(e, plan);
    }

    {
        const ServerKind kind = ServerKindOf(ServerProduct(*session));
        const bool terminal = StdoutIsTerminal();
        std::optional<LockWatch> watch;
        if (terminal) watch.emplace(*session, target.config);
        Progress progress(out, terminal, expected, [&watch] { return watch && watch->Waits(); });
        // A request to stop ends the run at the statement that runs when it
        // comes: that statement is cancelled, and the next thing the run
        // does is raise, so the unit rolls back.
        StopPoint stop(stops, [&session] { session->CancelRunning(); });
        session->SetStatementObserver([&](const standin::StatementRecord& record) {
            e.journal.Add(EntryOf(record, target));
            progress.StatementDone();
            stop.Here();
        });
        try {
            stop.Here();
            standin::HostUnitOfWork unit(*session);
            e.outcome = RunProcedure(inv, plan, *session, unit.pLockedObj(), e.journal, kind);
            stop.Here();
            const bool commit = inv.mode == Mode::Run && e.outcome.verdict == Verdict::Success;
            e.ending = inv.mode == Mode::Plan                   ? Ending::Planned
                       : commit                                 ? Ending::Committed
                       : e.outcome.verdict == Verdict::Refused ? Ending::Refused
                                                                : Ending::RolledBack;
            if (commit) finisher.Begun(e, plan);
            unit.End(commit ? 0 : 1);
        } catch (const std::exception& failure) {
            // The unit went away unended, and rolled back. A statement that
            // was cancelled may have raised before the run saw the request.
            e.failure = HideSecrets(failure.what(), target.secrets);
            e.ending = inv.mode == Mode::Plan ? Ending::Planned : Ending::RolledBack;
            stop.Failed();
        }
        stop.Close();
        session->SetStatementObserver(nullptr);
        // A request that came once the unit had ended stopped nothing: the
        // record and the exit code say what happened, the commit included.
        if (stop.CutShort()) Stopped(stops, e);
    }
    if (!stops.Requested()) e.statementNotes = NotesOnUntouchedRates(e.journal.statements(), *session);

    if (e.ending == Ending::Committed && plan && !inv.settingsPath.empty()) {
        const auto category = [](const RegimePlan& r) -> int16_t { return r.runs ? *r.toOldCat : int16_t{-1}; };
        const int16_t normal = category(plan->regimes[0]);
        const int16_t reduced = category(plan->regimes[1]);
        SaveOldRatesCategories(inv.settingsPath, normal, reduced, err);
        e.settingsWritten = "CategNormal = " + Named(e.names.tax, normal) + ", CategReduced = " +
                            Named(e.names.tax, reduced) + " into " + std::filesystem::absolute(inv.settingsPath).string();
    }
    return finisher.Finish(e, plan);
}

}  // namespace qor::qorvat
