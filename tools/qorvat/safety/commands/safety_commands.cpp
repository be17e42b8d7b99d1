#include "safety/commands/safety_commands.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "base/failure.h"
#include "base/file_identity.h"
#include "base/file_problem.h"
#include "base/invocation.h"
#include "base/platform.h"
#include "base/redaction.h"
#include "base/report_mark.h"
#include "base/shown_number.h"
#include "base/terminal_text.h"
#include "journal/file_journal.h"
#include "journal/record_format.h"
#include "procedure/execution.h"
#include "procedure/run_record_of.h"
#include "run_journal/append_reason.h"
#include "safety/check/check_on_server.h"
#include "safety/check/same_books.h"
#include "safety/check/snapshot_guard.h"
#include "safety/check/snapshot_place.h"
#include "safety/read/item_name_reader.h"
#include "safety/read/snapshot_reader.h"
#include "safety/read/table_progress.h"
#include "safety/report/check_report.h"
#include "server/database_target.h"
#include "server/server_identity.h"

namespace qor::qorvat::safety {
namespace {

struct Connected {
    Target target;
    std::shared_ptr<standin::StandinSession> session;
    std::string dataSource;
};

// The exit code when it went wrong, else the session.
std::variant<int, Connected> Connect(const DatabaseOptions& options, std::ostream& err) {
    Connected c;
    try {
        c.target = ResolveTarget(options.connect, options.configPath, options.databaseKind);
    } catch (const UsageError& why) {
        return Fail(err, why);
    }
    c.dataSource = DataSourceOf(StripPasswords(c.target.config.connection));
    try {
        c.session = standin::StandinSession::Connect(c.target.config);
    } catch (const std::exception& why) {
        return Fail(err, kExitConnection, std::string("no connection to the database: ") + why.what(), c.target.secrets);
    }
    return c;
}

void WriteFile(const std::string& path, const std::string& text) {
    errno = 0;
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw WriteFailed(CannotBeWritten("the report", path, errno));
}

// Why the report may not be written at reportPath, known before anything is
// read: it must not take the place of any file the line names (the
// snapshot and the journal, which the undo of a wrong run needs, the
// configuration with its password), nor of an earlier report unless asked,
// nor of a page that qorvat did not write.
std::optional<std::string> ReportRefusal(const CheckRequest& request, const std::string& reportPath,
                                         const std::string& journalPath, const std::string& codesPath) {
    const std::vector<NamedFile> named{{"--before", request.before},
                                       {"--config", request.database.configPath},
                                       {request.journal.empty() ? "the journal of the runs" : "--journal", journalPath},
                                       {"--settings", request.settingsPath},
                                       {request.codes.empty() ? "the e-books codes" : "--codes", codesPath}};
    if (const std::optional<NamedFile> over = WrittenOver(reportPath, named))
        return WouldWriteOver("the report", reportPath, *over, "name another file with --out");
    if (!std::filesystem::exists(std::filesystem::path(reportPath))) return std::nullopt;
    if (!request.replace)
        return "the report " + FullPath(reportPath) +
               " exists; give --replace to write over it, or name another file with --out";
    if (!CarriesReportMark(reportPath))
        return FullPath(reportPath) + " exists and is no report that qorvat wrote; --replace writes over those "
               "alone: name another file with --out";
    return std::nullopt;
}

// Why the snapshot may not be written at request.out: the same files, and
// an earlier snapshot that is the only way back from a committed run.
std::optional<std::string> SnapshotRefusal(const SnapshotRequest& request, const std::string& journalPath) {
    const NamedFile journalNamed{request.journal.empty() ? "the journal of the runs" : "--journal", journalPath};
    const std::vector<NamedFile> named{
        {"--config", request.database.configPath}, journalNamed, {"--settings", request.settingsPath}};
    if (const std::optional<NamedFile> over = WrittenOver(request.out, named))
        return WouldWriteOver("the snapshot", request.out, *over, "name another file with --out");
    // The record goes to the journal: never into the configuration.
    if (const std::optional<NamedFile> over =
            WrittenOver(journalPath, {{"--config", request.database.configPath}, {"--settings", request.settingsPath}}))
        return WouldWriteOver("the journal", journalPath, *over, "name another journal with --journal");
    if (!std::filesystem::exists(std::filesystem::path(request.out))) return std::nullopt;
    if (!BeginsAsSnapshot(request.out))
        return FullPath(request.out) + " exists and is no snapshot; name another file with --out";
    if (!request.replace)
        return "the snapshot " + FullPath(request.out) +
               " exists; give --replace to write over it, or name another file with --out";
    std::ifstream in(std::filesystem::path(journalPath), std::ios::binary);
    if (!in) return std::nullopt;
    // Lines that are no record are the journal command's to report.
    std::ostringstream unread;
    const std::vector<JournalRun> runs = ReadJournalRuns(in, unread);
    if (const JournalRun* guarded = RunGuardedBy(runs, [&] { return FileSha256(request.out); }))
        return "the snapshot " + FullPath(request.out) + " is the one taken before " + Described(*guarded) +
               " in " + FullPath(journalPath) + ": its undo needs it, so it is never written over, not even with "
               "--replace; name another file with --out";
    return std::nullopt;
}

std::size_t RowCount(const Snapshot& s) {
    std::size_t rows = 0;
    for (const TableRows& t : s.tables) rows += t.rows.size();
    return rows;
}

}  // namespace

int RunSnapshotCommand(const SnapshotRequest& request, journal::JournalPort& journal, std::ostream& out,
                       std::ostream& err) {
    // An earlier snapshot may be what an earlier run's undo needs: it is
    // written over only when asked and when no committed run needs it, and
    // any other file (the journal, a report, the configuration) is kept.
    const std::string journalPath = SnapshotJournalPath(request);
    // A place that takes no file is known before the books are read.
    for (const auto& [what, path] : {std::pair{"the snapshot", request.out}, std::pair{"the journal", journalPath}})
        if (const std::optional<std::string> unwritable = Unwritable(what, path))
            return Fail(err, kExitWriteFailed, *unwritable);
    if (const std::optional<std::string> refusal = SnapshotRefusal(request, journalPath)) {
        return Fail(err, kExitUsage, *refusal);
    }
    // The journal the run will use vouches for the snapshot: one that takes
    // no record is known before anything is read.
    if (const journal::AppendResult probe = journal.Append(""); !probe.written) {
        return Fail(err, kExitWriteFailed,
                    "the journal " + FullPath(journalPath) + " cannot be opened for appending" + AppendReason(probe));
    }
    auto connected = Connect(request.database, err);
    if (const int* code = std::get_if<int>(&connected)) return *code;
    Connected& c = std::get<Connected>(connected);
    Snapshot snapshot;
    try {
        TableProgress progress(out, StdoutIsTerminal());
        snapshot = ReadSnapshot(*c.session, SnapshotOptions{request.keyColumns, c.dataSource,
                                                            LeftOutColumns(c.target.config.leftOutColumns),
                                                            progress.Callback(), kRowsPerRange});
    } catch (const std::exception& why) {
        return Fail(err, kExitFailed, std::string("the snapshot could not be read: ") + why.what(), c.target.secrets);
    }
    try {
        snapshot.server = SessionServer(*c.session, c.target.config.serverName);
    } catch (const std::exception& why) {
        return Fail(err, kExitFailed, std::string("the server's name could not be read: ") + why.what(), c.target.secrets);
    }
    journal::SnapshotTaken taken{"", snapshot.serverTime, request.out};
    try {
        // The digest of the bytes as written, worked out as they were: a
        // company's snapshot is not read back to be hashed again.
        taken.sha256 = SaveSnapshot(snapshot, request.out);
    } catch (const std::exception& why) {
        return Fail(err, why, c.target.secrets);
    }
    const journal::AppendResult written =
        journal.Append(journal::FormatRecord(SnapshotRecordOf(snapshot.target, SnapshotDatabase(snapshot), snapshot.server, taken, journal.Now())));
    if (!written.written) {
        // The snapshot is whole; without its record the check can only go by the clocks.
        return Fail(err, kExitWriteFailed,
                    "the snapshot's record could not be written to " + FullPath(journalPath) + AppendReason(written));
    }
    out << "snapshot of " << c.dataSource << (snapshot.server.empty() ? "" : " on the server \"" + snapshot.server + "\"")
        << " at " << snapshot.serverTime << " (server's clock, UTC): "
        << Counted(RowCount(snapshot), "row", "rows") << " in " << Counted(snapshot.tables.size(), "table", "tables");
    if (!snapshot.checksums.empty()) out << ", the server's checksum of " << Counted(snapshot.checksums.size(), "table", "tables");
    out << "\n";
    for (const TableRows& t : snapshot.tables) out << "  " << t.table << ": " << Counted(t.rows.size(), "row", "rows") << "\n";
    out << "written to " << request.out << ", SHA-256 " << taken.sha256 << ", recorded in " << journalPath << "\n";
    return kExitDone;
}

int RunCheckCommand(const CheckRequest& request, const std::string& checkedBy, std::ostream& out, std::ostream& err) {
    Snapshot before;
    std::vector<JournalRun> runs;
    EbooksCodes codes;
    const std::string codesPath = CheckCodesPath(request, ProgramFolder());
    const std::string journalPath = CheckJournalPath(request);
    try {
        before = LoadSnapshot(request.before);
        std::ifstream journal(std::filesystem::path(journalPath), std::ios::binary);
        if (!journal) throw UsageError(CannotBeRead("the journal", journalPath));
        runs = ReadJournalRuns(journal, err);
        codes = LoadEbooksCodes(codesPath);
    } catch (const std::exception& why) {
        // A file the line names that cannot be read, or is not what it should be.
        return Fail(err, kExitUsage, why.what());
    }
    RunClaim claim;
    RunPlace place;
    bool datedBefore = false;
    std::optional<std::string> unreadable;
    try {
        place = PlaceRun(runs, FactsOf(before, request.before, request.sameServers), request.run, request.passOver);
        datedBefore = !place.recorded && RecordedBefore(*place.run, before.serverTime);
        claim = ClaimOf(place.run->record, place.run->number);
    } catch (const UsageError& why) {
        return Fail(err, kExitUsage, std::string(why.what()) + "\n(the journal " + FullPath(journalPath) + ")");
    } catch (const ClaimError& why) {
        unreadable = why.what();
    }

    const std::string reportPath =
        CheckReportPath(request, place.run->number, ReportNameTime(std::chrono::system_clock::now()));
    if (const std::optional<std::string> unwritable = Unwritable("the report", reportPath))
        return Fail(err, kExitWriteFailed, *unwritable);
    if (const std::optional<std::string> refusal = ReportRefusal(request, reportPath, journalPath, codesPath)) {
        return Fail(err, kExitUsage, *refusal);
    }
    // A record that cannot be read as its run proves nothing: the books
    // differ, and the page says which record and why, to be filed as any other.
    const auto fileUnreadable = [&](const std::string& reason) {
        err << "qorvat: the record of the run cannot be borne out: " << reason << "\n";
        const auto text = [&](const char* field) {
            const JsonValue* value = place.run->record.find(field);
            return value && value->isText() ? value->text() : std::string();
        };
        const UnreadableRecord record{before,         place.run->number, text("time"), text("procedure"), text("user"),
                                      text("computer"), reason,           PassedOver(place), checkedBy};
        try {
            WriteFile(reportPath, UnreadableRecordHtml(record));
        } catch (const std::exception& why) {
            return Fail(err, why);
        }
        out << (request.json ? UnreadableRecordJson(record) : RedactPasswords(UnreadableRecordSummary(record, reportPath)));
        return kExitDiffers;
    };
    if (unreadable) return fileUnreadable(*unreadable);

    const std::string reach = "this check would read";
    auto connected = Connect(request.database, err);
    if (const int* code = std::get_if<int>(&connected)) return *code;
    Connected& c = std::get<Connected>(connected);
    // Before any long read: the books as the server names itself and them
    // for the session, whatever the connection string said.
    std::optional<std::string> elsewhere = OtherTarget(before, c.dataSource, reach);
    try {
        if (!elsewhere)
            elsewhere = OtherServer(before, SessionServer(*c.session, c.target.config.serverName), request.sameServers, reach);
        if (!elsewhere) elsewhere = OtherDatabase(before, SessionDatabase(*c.session), reach);
    } catch (const std::exception& why) {
        return Fail(err, kExitFailed, std::string("the books could not be read: ") + why.what(), c.target.secrets);
    }
    if (elsewhere) return Fail(err, kExitUsage, *elsewhere, c.target.secrets);
    CheckedRun check;
    try {
        TableProgress progress(out, !request.json && StdoutIsTerminal());
        check = CheckOnServer(*c.session, before, claim, progress.Callback());
    } catch (const ClaimError& why) {
        return fileUnreadable(why.what());
    } catch (const std::exception& why) {
        return Fail(err, kExitFailed, std::string("the books could not be read: ") + why.what(), c.target.secrets);
    }

    if (!check.refusals.empty()) {
        for (const std::string& refusal : check.refusals) err << FailureText("the snapshot cannot prove this run: " + refusal);
        return Fail(err, kExitUsage, "take a new snapshot of these books before the run");
    }
    if (datedBefore) {
        check.expected.notes.push_back("η εγγραφή της εκτέλεσης φέρει ώρα πριν από το στιγμιότυπο (" + before.serverTime +
                                       "): είτε τα ρολόγια του υπολογιστή και του διακομιστή διαφέρουν, είτε το "
                                       "στιγμιότυπο πάρθηκε μετά την εκτέλεση και ο έλεγχος δεν ισχύει");
    }
    // A format-3 file names no server: its database alone said these were its books.
    if (before.server.empty())
        check.expected.notes.push_back("το στιγμιότυπο (μορφής " + std::to_string(before.format) +
                                       ") δεν ονομάζει τον διακομιστή του: ότι πρόκειται για τα ίδια βιβλία το "
                                       "έκρινε μόνο το όνομα της βάσης, όχι ο διακομιστής");
    PlacementNotes(place, check.expected.notes);
    CheckReport report{before, check, EbooksLinesOf(check, codes), codesPath, PlacementWarnings(place),
                       PassedOver(place), checkedBy, {}, {}};
    for (const JournalRun* later : place.after) report.after.push_back(LaterRunOf(*later, Described(*later)));
    if (before.server.empty())
        report.warnings.push_back("the snapshot (format " + std::to_string(before.format) +
                                  ") names no server: only the database's name said these are its books");
    if (datedBefore)
        report.warnings.push_back("run " + std::to_string(claim.number) + " is recorded at " + claim.time +
                                  ", before the snapshot (" + before.serverTime +
                                  "): the clocks differ, or the snapshot was taken after the run");
    for (const EbooksLine& line : report.ebooks)
        if (!line.code)
            report.warnings.push_back("the rate " + NumberText(line.rate) + " % of category " +
                                      CategoryText(line.category) + " has no e-books code in " + codesPath);
    const TableRows* items = before.Table(kItemTable.name);
    report.items = ReadItemNames(*c.session, items ? items->keyColumn : kDefaultKeyColumn,
                                 ItemsTheReportLists(before, check));
    report.items.notRead = RedactPasswords(report.items.notRead, c.target.secrets);
    try {
        WriteFile(reportPath, CheckReportHtml(report));
    } catch (const std::exception& why) {
        return Fail(err, why, c.target.secrets);
    }
    if (request.json) out << CheckReportJson(report);
    else out << RedactPasswords(CheckSummary(report, reportPath));
    return CheckVerdict(check);
}

}  // namespace qor::qorvat::safety
