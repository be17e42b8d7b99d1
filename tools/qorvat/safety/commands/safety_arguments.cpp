/*
 * Turns the words after "snapshot" or "check" into a filled request, works out the paths that such
 * a request leaves open, and holds the two help texts. Each parser hands Walk two callbacks that
 * write into its request: one takes an option with its value, the other a flag that stands alone.
 * Walk decides what counts as a word, an unknown option or a repetition; the callbacks judge the
 * values, and every refusal is a UsageError. An empty string in a request stands for an option not
 * given, and the closing checks and the path functions rest on that. When help is set the closing
 * checks are skipped, so a caller must look at help before it uses the rest.
 */
#include "safety/commands/safety_arguments.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "base/invocation.h"
#include "base/whole_number.h"
#include "safety/report/ebooks_codes.h"
#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {
namespace {

// Reads the text as 64 bits and narrows it only after the range test: 2147483648 is read whole and
// refused, where a direct 32-bit cast would change its value. The lower bound is the caller's, 1
// for run numbers and INT32_MIN where any 32-bit number will do; the message speaks of "1 or more"
// only for a bound above zero.
int32_t WholeNumber(const std::string& option, const std::string& text, int64_t least) {
    const std::optional<int64_t> value = WholeNumberOf<int64_t>(text);
    if (!value || *value < least || *value > INT32_MAX)
        throw UsageError(option + " needs a whole number" + (least > 0 ? " of 1 or more" : "") + ", not \"" + text + "\"");
    return static_cast<int32_t>(*value);
}

// Answers whether the option was one of these three, so that a parser can try this first and go on
// to its own options on false. An empty --connect or --config is stored as it is and later counts
// as not given in RequireDatabase.
bool ApplyDatabase(DatabaseOptions& database, const std::string& option, const std::string& value) {
    if (option == "--connect") database.connect = value;
    else if (option == "--config") database.configPath = value;
    else if (option == "--database-kind") database.databaseKind = WholeNumber(option, value, INT32_MIN);
    else return false;
    return true;
}

// Walks the words: --help, option words with their values (each once, but
// those in repeatable), and no other word.
void Walk(int argc, const char* const* argv, const std::string& command, bool& help,
          const std::set<std::string>& repeatable,
          const std::function<bool(const std::string&, const std::string&)>& apply,
          const std::function<bool(const std::string&)>& flag) {
    // Flags and option names share this set. Options enter by name without their value, so --out
    // a.json followed by --out b.json is caught although the values differ.
    std::set<std::string> given;
    // Starts at 0, since argv begins after the command's own word; there is no program name to
    // skip.
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // Help does not end the walk: the words after it are still checked, and a wrong one throws
        // even though help was asked for.
        if (word == "--help" || word == "-h") {
            help = true;
            continue;
        }
        // Flags are tried before anything is read as an option with a value; otherwise --replace
        // would be taken for an option that needs one. The callback has already set its flag when
        // a repetition is found, which does no harm because the throw abandons the request.
        if (flag(word)) {
            if (!given.insert(word).second) throw UsageError(word + " is given twice");
            continue;
        }
        // rfind with position 0 can match only at the start, so this asks whether the word begins
        // with "--". A lone name or a single-dash word other than -h ends here.
        if (word.rfind("--", 0) != 0) throw UsageError("unexpected word \"" + word + "\" for " + command);
        const OptionWord option = SplitOption(word);
        const std::string value = OptionValue(option, argc, argv, i);
        // The value is applied before the repetition is looked for, so an unknown option is
        // reported as unknown even when it stands twice.
        if (!apply(option.name, value)) throw UsageError("unknown option " + option.name + " of " + command);
        // The test on repeatable comes first and keeps those names out of the set altogether.
        // Whatever limits a repeatable option has are its callback's to keep, as --key does for a
        // table named twice.
        if (!repeatable.count(option.name) && !given.insert(option.name).second)
            throw UsageError(option.name + " is given twice");
    }
}

// Asks for at least one of the two; both together pass this test.
void RequireDatabase(const DatabaseOptions& database) {
    if (database.connect.empty() && database.configPath.empty())
        throw UsageError("name the database with --connect or --config");
}

// --journal FILE or --settings FILE, not both: the journal the commands share.
bool ApplyJournal(std::string& journal, std::string& settingsPath, const std::string& option, const std::string& value) {
    // Points at the field that the option fills, or at nothing when the option belongs to someone
    // else; the null is what turns into the false that lets the parser go on.
    std::string* text = option == "--journal" ? &journal : option == "--settings" ? &settingsPath : nullptr;
    if (!text) return false;
    // An empty value stored here would look like an option never given, and the default journal
    // would be used without a word.
    if (value.empty()) throw UsageError(option + " needs a file");
    *text = value;
    // Tested after the value is stored, so the order on the line does not matter: whichever of the
    // two comes second finds the other already filled.
    if (!journal.empty() && !settingsPath.empty())
        throw UsageError("name the --journal or the --settings beside which it lies, not both");
    return true;
}

}  // namespace

void AddSameServer(const std::string& value, std::set<std::string>& sameServers) {
    // A server's name may hold "=" itself (a data directory): the pair is
    // kept whole and matched whole, never split.
    const std::size_t equals = value.find('=');
    // Only the first "=" is looked at, and it must have text on both sides: "=new" and "old=" are
    // refused, while "a=b=c" passes and is stored as those five characters. An empty value has no
    // "=" and is refused too.
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
        throw UsageError("--same-server takes OLD=NEW, the two names of one server as qorvat gives them, not \"" + value +
                         "\"");
    sameServers.insert(value);
}

// Takes the list piece by piece. For "3,5" the first comma is at 1, giving "3"; the search from 2
// finds none, so the end of the text, 3, stands in for it and gives "5"; at becomes 4 and the loop
// ends. Numbers before a bad piece are already in the set when the throw comes, so a caller that
// catches it must not go on with that set.
void AddPassOver(const std::string& value, std::set<int>& passOver) {
    std::size_t at = 0;
    // The bound is <= and not <, so that an empty piece still reaches WholeNumber: with "3," the
    // second turn starts at 2, the size of the text, and reads "". With < a trailing comma or an
    // empty value would be dropped in silence.
    while (at <= value.size()) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        passOver.insert(WholeNumber("--pass-over", value.substr(at, comma - at), 1));
        at = comma + 1;
    }
}

SnapshotRequest ParseSnapshotArguments(int argc, const char* const* argv) {
    SnapshotRequest request;
    Walk(
        argc, argv, "snapshot", request.help, {"--key"},
        [&](const std::string& option, const std::string& value) {
            if (ApplyDatabase(request.database, option, value)) return true;
            if (ApplyJournal(request.journal, request.settingsPath, option, value)) return true;
            if (option == "--out") {
                if (value.empty()) throw UsageError("--out needs a file");
                request.out = value;
                return true;
            }
            // The value goes through four tests in turn: a known table, a plain column name, the
            // fixed key of the two tables matched by AA, and no table twice. DocHdSal=AA passes,
            // since it changes nothing; DocHdSal=Id does not.
            if (option == "--key") {
                // "Client=ClientNo" splits at 6 into table and column. Without "=" the whole value
                // becomes the table and the column stays empty, left to the IsPlainName test
                // below.
                const std::size_t equals = value.find('=');
                const std::string table = value.substr(0, equals);
                const std::string column = equals == std::string::npos ? "" : value.substr(equals + 1);
                // The item table is not in kTaxTables and is compared on its own. This list is
                // also what limits the table's name, as IsPlainName is asked about the column
                // alone.
                bool known = SameColumnName(table, kItemTable.name);
                for (const TaxTable& t : kTaxTables) known = known || SameColumnName(table, t.name);
                if (!known) throw UsageError("--key names one of the nine tables, not \"" + table + "\"");
                // The column goes into the reads as it is.
                if (!IsPlainName(column))
                    throw UsageError("--key takes TABLE=COLUMN, a column name of letters, digits and _");
                // The history names its document, and an item its group, by AA:
                // those keys are what the procedures match on.
                if ((SameColumnName(table, "DocHdSal") || SameColumnName(table, kItemTable.name)) &&
                    !SameColumnName(column, kDefaultKeyColumn))
                    throw UsageError("--key cannot change the key of " + table +
                                     ": its rows are matched by AA (the history's DocumentAA, the items' grguideaa)");
                // The map tells keys apart by exact spelling, whereas SameColumnName decides here
                // whether two names mean one table. Hence the walk over all entries instead of a
                // lookup, and it is needed because Walk lets --key repeat.
                for (const auto& [earlier, unused] : request.keyColumns)
                    if (SameColumnName(earlier, table)) throw UsageError("--key names " + table + " twice");
                request.keyColumns[table] = column;
                return true;
            }
            return false;
        },
        [&](const std::string& word) { return word == "--replace" && (request.replace = true); });
    // Must stand before the two checks below, or "snapshot --help" alone would be refused for want
    // of a database.
    if (request.help) return request;
    RequireDatabase(request.database);
    if (request.out.empty()) throw UsageError("name the snapshot's file with --out");
    return request;
}

CheckRequest ParseCheckArguments(int argc, const char* const* argv) {
    CheckRequest request;
    // The two repeatable options add to sets, so --pass-over 3 --pass-over 5 gives the same as
    // --pass-over 3,5, and a number given twice counts once.
    Walk(
        argc, argv, "check", request.help, {"--pass-over", "--same-server"},
        [&](const std::string& option, const std::string& value) {
            if (ApplyDatabase(request.database, option, value)) return true;
            if (ApplyJournal(request.journal, request.settingsPath, option, value)) return true;
            if (option == "--pass-over") {
                AddPassOver(value, request.passOver);
                return true;
            }
            if (option == "--same-server") {
                AddSameServer(value, request.sameServers);
                return true;
            }
            std::string* text = option == "--before"     ? &request.before
                                : option == "--out"      ? &request.out
                                : option == "--codes"    ? &request.codes
                                                         : nullptr;
            if (text) {
                // For --out and --codes an empty value would otherwise fall back to the default
                // path unnoticed; for --before it would be reported as missing.
                if (value.empty()) throw UsageError(option + " needs a file");
                *text = value;
                return true;
            }
            if (option == "--run") {
                // run stays without a value when the option is absent, which is how "no run named"
                // is told from a number; 0 is refused, as numbers start at 1.
                request.run = WholeNumber(option, value, 1);
                return true;
            }
            return false;
        },
        [&](const std::string& word) {
            // A word that is neither flag gives false, and Walk then reads it as an option with a
            // value.
            bool* flag = word == "--json" ? &request.json : word == "--replace" ? &request.replace : nullptr;
            if (!flag) return false;
            *flag = true;
            return true;
        });
    if (request.help) return request;
    RequireDatabase(request.database);
    // Only the snapshot is required besides the database: the report, the codes and the journal
    // have defaults, worked out by the path functions below.
    if (request.before.empty()) throw UsageError("name the snapshot taken before the run with --before");
    return request;
}

// The parser lets at most one of the two fields be filled; in a request filled some other way the
// journal wins over the settings.
std::string CheckJournalPath(const CheckRequest& request) {
    return request.journal.empty() ? DefaultJournalPath(request.settingsPath) : request.journal;
}

// Must choose as CheckJournalPath does: the check looks for the snapshot's record among the runs
// of the journal it opens, so equal options have to lead both commands to the same file.
std::string SnapshotJournalPath(const SnapshotRequest& request) {
    return request.journal.empty() ? DefaultJournalPath(request.settingsPath) : request.journal;
}

std::string CheckReportPath(const CheckRequest& request, int run, const std::string& checkedAt) {
    if (!request.out.empty()) return request.out;
    std::filesystem::path snapshot(request.before);
    // stem drops only the last extension: "night.json" gives "night", "night.v2.json" gives
    // "night.v2". checkedAt goes in unchanged, so it must already be fit for a file name, as
    // ReportNameTime's text is. Two checks of one run within the same minute get the same name.
    const std::string name = snapshot.stem().string() + ".run-" + std::to_string(run) + "." + checkedAt + ".check.html";
    // For a snapshot named without a folder parent_path is empty, and the report's name stands
    // alone, relative to the current folder.
    return (snapshot.parent_path() / name).string();
}

std::string ReportNameTime(std::chrono::system_clock::time_point when) {
    // Floors to the minute, then takes the day from that and the clock from what is left: 03:14:59
    // becomes 03:14, which is 194 minutes into its day, shown as 0314. Flooring keeps that
    // remainder from being negative even for times before 1970. No time zone is applied, as
    // system_clock counts in UTC.
    const auto minutes = std::chrono::floor<std::chrono::minutes>(when);
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(minutes)};
    const std::chrono::hh_mm_ss clock{minutes - std::chrono::floor<std::chrono::days>(minutes)};
    // The usual text is 16 characters and its closing null. The padded fields keep a fixed width,
    // so the names of one run's reports sort by time.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d%02dZ", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
    return text;
}

// Gives a path only; whether a file is there is found out when the codes are loaded.
std::string CheckCodesPath(const CheckRequest& request, const std::string& programFolder) {
    if (!request.codes.empty()) return request.codes;
    return (std::filesystem::path(programFolder) / kEbooksCodesFileName).string();
}

// The options, default names and exit codes are plain text here, tied to no constant: a change in
// ParseSnapshotArguments or in an exit code has to be repeated by hand. Spaces and line ends are
// printed as they stand.
std::string SnapshotHelpText() {
    return R"(usage: qorvat snapshot --config FILE --out SNAP.json [--journal FILE] [--key TABLE=COLUMN]...
                       [--replace]

Reads, in one read-only transaction, what a run can change or what decides what
it changes, and writes it to SNAP.json: the key and tax category of every row of
InvVat, Client, Supplier, HistDocHdSal, InvPrC, DocHdSal, APMdlAcs and DocHdPur;
the document of each history row; which sales documents meet the new-rate
transfer's condition on the document; the rate and posting-model rows in full;
the items' VAT category and group; the host's list of tax categories; the
server's clock and its own checksum of each of the nine tables. Writes nothing
to the database. Appends a record of the snapshot (the SHA-256 of the file, the
database and the server's time) to the journal the run will use: its place
among the runs says which run the snapshot guards, and its digest vouches for
the file. qorvat journal shows it without a run number.

Take it after the backup and just before the run; qorvat check --before SNAP.json
then checks the run.

  --connect STRING, --config FILE, --database-kind N   as for qorvat run
  --out FILE           the snapshot to write; an existing file is kept and the
                       command refused (exit 2) unless --replace is given.
                       Never a file that another option names (--config,
                       --journal, --settings), by any spelling or link
  --replace            write over an earlier snapshot in --out: never over a
                       file that is no snapshot, and never over the one the
                       journal records before a committed run (that run's
                       undo needs it; the refusal names the run)
  --journal FILE       the journal of the runs; else QorERPSwitchTAXCategory.log
                       beside --settings, else in the current folder
  --key TABLE=COLUMN   the key column of a table whose key is not AA (repeatable;
                       not DocHdSal or material, whose rows the procedures match by AA)

exit codes: 0 written and recorded, 2 bad usage (a file the line names
            in --out's place), 12 the snapshot or the journal could not be
            written (its folder does not exist, a folder in its place, a
            journal that takes no record, or the record not written after
            the file was), 4 a read failed,
            5 no connection, 6 an unforeseen failure (nothing written to the
            database)
)";
}

// The report's name shown under --out follows CheckReportPath and ReportNameTime, and the codes
// file is written out instead of taken from kEbooksCodesFileName, so these change together. A
// closing bracket directly followed by a double quote would end the raw string early; keep that
// pair out of the text.
std::string CheckHelpText() {
    return R"(usage: qorvat check --before SNAP.json --config FILE [--run N] [--journal FILE]
                    [--pass-over N[,M]] [--same-server OLD=NEW] [--out REPORT.html]
                    [--json] [--codes FILE] [--replace]

Checks one run against the books: from the snapshot taken before it and the
run's record in the journal it works out the category that every row must have
now, the rates of each category and the rows the run added, reads the tables,
and sets the two side by side. Writes a report to print and file: one Greek
HTML page with the verdict at the top, the run, the tables expected against
found with every difference marked, the rates before and after, and the
e-books VAT category code of each rate. Rows written after the run (keys not in
the snapshot) are shown apart and are no error. The items it lists carry the
code and name that the books give them at the check (the snapshot keeps
neither); an item deleted since shows its key alone. Writes nothing to the
database and no record to the journal (the snapshot's record is the
snapshot's, written when it was taken).

  --before FILE        the snapshot taken before the run (qorvat snapshot)
  --run N              the run to check, numbered as qorvat journal numbers them;
                       without it, the only committed run recorded after the
                       snapshot (undo records left out); with several, name one
  --pass-over N[,M]    records of runs made on another company (repeatable):
                       they do not stand between the snapshot and the run, and
                       the report lists them at its top; also a run that
                       recorded it had begun and whose outcome no record
                       tells, which is then taken as not committed (were it
                       committed, its rows show as differences)
  --same-server OLD=NEW  two names of one server (repeatable): OLD as the
                       snapshot names it, NEW as the server names itself now,
                       after a container's restart or a rename

The snapshot names the server it was taken on as the server names itself
(MariaDB's host, port and data directory; SQL Server's name and the
database's service broker GUID; Oracle's unique database name), or as the
configuration's server_name line names it. A check against another server,
a copy of the database under the same name, is refused (exit 2), naming
both. A snapshot of format 3 names no server: its database alone decides,
and the report says so.

Where the journal records the snapshot (qorvat snapshot does), its place there
decides, not the clocks: a snapshot recorded after the run, a file whose digest
is not the one recorded, or a committed run on the same books between the
snapshot and the run (an undo, an add-in's run, a qorvat run of this database;
qorvat's runs of another database are passed over) is refused (exit 2) and
named. Without a record of the snapshot the clocks place it, and the report
says so. The record is set against itself: its statements against its inputs
(categories, rates bound, keys); a record whose parts disagree is exit 1, and
the report says which parts. Each category move's rows counted are set
against the rows the snapshot shows it moving; where they differ it is exit 1
too, and the report names the rows as changed since the snapshot, with other
work (a row written between the snapshot and the run, a change by hand) as
the possible cause.
  --journal FILE       the journal of the runs; else QorERPSwitchTAXCategory.log
                       beside --settings, else in the current folder
  --out FILE           the report; else beside the snapshot, named for the run
                       and the time of the check (UTC, to the minute):
                       NAME.run-N.2026-12-26T0314Z.check.html. Never a file
                       that another option names (--before, --config,
                       --journal, --settings, --codes), by any spelling or
                       link; an existing report is kept and the command
                       refused (exit 2) unless --replace is given
  --replace            write over an earlier report that qorvat wrote (its
                       page carries qorvat's mark); never over another file
  --json               the same report for machines, on standard output
  --codes FILE         the e-books codes, one regime,rate,code line each
                       ("normal,24,1", "reduced,9,5", "any,0,7": the regime
                       is normal, reduced or any, the rate a percentage with
                       '.' for decimals, # begins a note); else
                       ebooks_vat_codes.csv beside qorvat. A rate without a
                       code is a warning, not a failure: add its line.
  --connect STRING, --config FILE, --database-kind N   as for qorvat run

exit codes: 0 the books hold, 1 something differs (or the record disagrees with
            itself), 7 the run's changes hold but other rows or columns
            changed since the snapshot (each listed), 8 the snapshot already
            shows the run done (it was taken after it), 9 every row holds but
            the items that an item change chose by a statement and did not
            record (the add-in's), which are listed, each moved from the old
            category to the new (the undo then takes back only those named
            by its --items), 11 every
            row holds on every column covered, and the columns named were
            not checked, 2 bad usage
            (or no run to check, or a snapshot that is not the run's),
            4 a read failed, 5 no connection, 6 an unforeseen failure,
            12 the report (or the output) could not be written
)";
}

}  // namespace qor::qorvat::safety
