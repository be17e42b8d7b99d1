// qorvat journal on a small journal written by the journal's own formatter:
// the table of runs, the statements of one run, and lines that are not
// records passed over with a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "base/invocation.h"
#include "journal/record_format.h"
#include "procedure/run_record_of.h"
#include "run_journal/journal_command.h"
#include "run_journal/journal_table.h"
#include "support/temp_folder.h"

namespace qor::qorvat {
namespace {

using journal::Outcome;
using journal::RunRecord;

// A run of qorvat's that the connection refused, as its record holds it.
RunRecord CompanionRecord() {
    RunRecord companion;
    companion.time = "2025-03-02T08:00:00.000+02:00";
    companion.user = "admin";
    companion.computer = "laptop";
    companion.program = "qorvat";
    companion.procedure = "run switch";
    companion.target = "erp";
    companion.outcome = Outcome::Refused;
    // The table is expected to show this message without its leading blank, so the blank must stay
    // here for that trimming to be tested.
    companion.status = -32001;
    // The dialogs' refusals begin with a blank.
    companion.messages = {" συγχώνευε"};
    companion.keys = "12,15";
    return companion;
}

std::string FixtureJournal() {
    // Program and target are left unset on purpose: the single run then prints the record's
    // default program and version, and a dash for the database.
    RunRecord dll;
    dll.time = "2025-03-01T22:14:05.120+02:00";
    dll.user = "Διαχειριστής";
    dll.computer = "ERP-01";
    dll.sessionLevel = 1;
    dll.procedure = "NewVATApply";
    // The values after the SQL are the one bound to the question mark, the status, the
    // milliseconds, the rows and the error. Where the bound value or the rows are absent, as in
    // the second statement, the printed line leaves that part out.
    dll.statements = {{"update InvVat set VATVal = ? where TaxCat = 0 and VATCtgr = 0", 24.0, 0, 12, 3, "", {}},
                      {"update DocHdPur set TaxCat = 11 where TaxCat = 1", std::nullopt, 1644, 7, std::nullopt,
                       "Duplicate entry", {}}};
    dll.outcome = Outcome::RolledBack;
    dll.status = 1644;
    dll.detail = "Προβλημα στην ενημέρωση του πίνακα DocHdPur";
    dll.messages = {"Θέλετε να συνεχίσετε;\r\nΝαι", "Προβλημα"};
    dll.passedOver = {"C:\\Addin\\QorERPSwitchTAXCategory.ini: [JOURNAL] Path=\\\\x\\y.log not taken: users may write it"};
    // Code -1 with an empty name is the input for which nothing was chosen; it is printed as "-1
    // (none)".
    dll.categories = {{"normalOldRatesTo", 10, "Παλαιοί συντελεστές κανονικού"}, {"reducedOldRatesTo", -1, ""}};
    dll.rates = {{"normal", {24, 13, 0}}};

    return journal::FormatRecord(dll) + "{\"time\": \"2025-03-01T23:\r\n" + "\r\n" + "[1, 2]\r\n" +
           journal::FormatRecord(CompanionRecord());
}

struct Printed {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the command on a text in memory and keeps both streams apart, so that a test can tell the
// table from the complaints about lines. An empty run asks for the table, a number for the
// statements of that run.
Printed Print(const std::string& text, std::optional<int> run) {
    std::istringstream in(text);
    std::ostringstream out, err;
    const int exitCode = PrintJournal(in, run, out, err);
    return {exitCode, out.str(), err.str()};
}

TEST(QorvatJournal, PrintsOneLineARunWithItsFirstMessage) {
    const Printed p = Print(FixtureJournal(), std::nullopt);
    EXPECT_EQ(p.exitCode, 0);
    // Columns padded by characters, not bytes: the Greek user name takes twelve.
    EXPECT_EQ(p.out,
              "run  time                 user@computer        database  procedure    outcome      statements  first message\n"
              "1    2025-03-01 22:14:05  Διαχειριστής@ERP-01  —         NewVATApply  rolled back  2           Θέλετε να συνεχίσετε; Ναι\n"
              "2    2025-03-02 08:00:00  admin@laptop         erp       run switch   refused      0           συγχώνευε\n");
    // The cut record and the array are said to be no records, by their line; the blank line is not.
    EXPECT_NE(p.err.find("line 2 of the journal is not a record"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("line 4 of the journal is not a record"), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("line 3"), std::string::npos) << p.err;
}

TEST(QorvatJournal, PrintsTheStatementsOfOneRun) {
    const Printed p = Print(FixtureJournal(), 1);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.out,
              "run 1: 2025-03-01 22:14:05  Διαχειριστής@ERP-01\n"
              "program: QorERPSwitchTAXCategory.dll 2.8.0.0\n"
              "procedure: NewVATApply\n"
              "database: —\n"
              "inputs:\n"
              "  normal regime, the old-rates category: 10 Παλαιοί συντελεστές κανονικού\n"
              "  reduced regime, the old-rates category: -1 (none)\n"
              "  rates normal 24, 13, 0\n"
              "outcome: rolled back, status 1644: Προβλημα στην ενημέρωση του πίνακα DocHdPur\n"
              "[1] update InvVat set VATVal = ? where TaxCat = 0 and VATCtgr = 0\n"
              "    ? = 24, status 0, 12 ms, rows 3\n"
              "[2] update DocHdPur set TaxCat = 11 where TaxCat = 1\n"
              "    status 1644, 7 ms, error: Duplicate entry\n"
              "message: Θέλετε να συνεχίσετε; Ναι\n"
              "message: Προβλημα\n"
              "journal place passed over: C:\\Addin\\QorERPSwitchTAXCategory.ini: [JOURNAL] Path=\\\\x\\y.log not "
              "taken: users may write it\n");
    // Run 2 is the record after the broken lines: they take no number.
    const Printed second = Print(FixtureJournal(), 2);
    EXPECT_NE(second.out.find("run 2: 2025-03-02 08:00:00  admin@laptop\n"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("database: erp\ninputs:\n  keys 12,15\n"), std::string::npos) << second.out;
}

// A record of a version before the places were judged has no such field and
// is a record still; one whose field is of the wrong kind is none.
TEST(QorvatJournal, APlacePassedOverIsOptionalButOfItsKind) {
    std::string record = journal::FormatRecord(RunRecord{});
    // The searched text includes the comma before the key, so erasing it leaves valid JSON. If the
    // formatter wrote the field differently, the ASSERT would stop the test before the edits went
    // wrong.
    const std::size_t field = record.find(",\"passedOver\":[]");
    ASSERT_NE(field, std::string::npos) << record;
    std::string older = record, wrong = record;
    older.erase(field, std::string(",\"passedOver\":[]").size());
    wrong.replace(field, std::string(",\"passedOver\":[]").size(), ",\"passedOver\":[7]");
    const Printed p = Print(older + wrong, std::nullopt);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_NE(p.out.find("\n1  "), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("\n2  "), std::string::npos) << p.out;
    EXPECT_NE(p.err.find("line 2 of the journal is not a record"), std::string::npos) << p.err;
}

// A record that a later place took is marked in the table, and its run names
// every place tried before it and why; one without the field (older) is
// marked nothing, and one whose place names nothing is no record.
TEST(QorvatJournal, ADivertedRecordIsMarkedAndNamesThePlacesBeforeIt) {
    RunRecord diverted;
    diverted.procedure = "ERPDoActions";
    diverted.outcome = Outcome::Committed;
    diverted.divertedFrom = {{"\\\\server\\audit\\QorERPSwitchTAXCategory.log", journal::PlaceFailure::Held,
                              "LockFileEx: (33)"},
                             {"C:\\Addin\\QorERPSwitchTAXCategory.log", journal::PlaceFailure::Refused, ""}};
    RunRecord plain;
    plain.procedure = "NewVATApply";
    plain.outcome = Outcome::Committed;
    std::string broken = journal::FormatRecord(diverted);
    const std::string place = "{\"place\":";
    broken.replace(broken.find(place), place.size() + 1, "{\"place\":7,\"x\":\"");
    const std::string journal = journal::FormatRecord(plain) + journal::FormatRecord(diverted) + broken;
    const Printed table = Print(journal, std::nullopt);
    EXPECT_NE(table.out.find("NewVATApply   committed  "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("ERPDoActions  committed (diverted)"), std::string::npos) << table.out;
    EXPECT_NE(table.err.find("line 3 of the journal is not a record"), std::string::npos) << table.err;
    const Printed run = Print(journal, 2);
    EXPECT_NE(run.out.find("recorded here after the journal place failed: \\\\server\\audit\\QorERPSwitchTAXCategory.log: "
                           "held (LockFileEx: (33))\n"
                           "recorded here after the journal place failed: C:\\Addin\\QorERPSwitchTAXCategory.log: refused\n"),
              std::string::npos)
        << run.out;
}

// The fixture holds two runs, so 3 is the first number out of range. Standard output stays empty,
// and the error tells how many runs there are.
TEST(QorvatJournal, ARunThatIsNotThereIsAUsageError) {
    const Printed p = Print(FixtureJournal(), 3);
    EXPECT_EQ(p.exitCode, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find("there is no run 3 in the journal; it holds 2"), std::string::npos) << p.err;
}

TEST(QorvatJournal, ReadsTheFileThatRunAppendsTo) {
    // The words are passed without a program name in front, so the first element is already an
    // argument.
    const auto parse = [](std::vector<const char*> words) {
        return ParseJournalArguments(static_cast<int>(words.size()), words.data());
    };
    EXPECT_EQ(JournalFilePath(parse({})), "QorERPSwitchTAXCategory.log");
    // The journal's name is derived from the settings file: same folder, with .log in place of
    // .ini. A file named on the command line, as in the next check, is taken as it is.
    EXPECT_EQ(JournalFilePath(parse({"--settings", "company/QorERPSwitchTAXCategory.ini"})),
              "company/QorERPSwitchTAXCategory.log");
    EXPECT_EQ(JournalFilePath(parse({"night.log", "--run", "4"})), "night.log");
    EXPECT_EQ(parse({"--run=4"}).run, 4);
    // Run numbers begin at 1, so 0 is refused like a word that is no number. An option without its
    // value, a second file and an unknown option are refused too.
    for (const std::vector<const char*>& wrong :
         std::vector<std::vector<const char*>>{{"--run", "0"}, {"--run", "x"}, {"--run"}, {"a.log", "b.log"}, {"--all"}})
        EXPECT_THROW(parse(wrong), UsageError) << wrong.front();
}

TEST(QorvatJournal, AVeryDeepLineIsNoRecordAndTheRestIsRead) {
    // The first line opens 200000 levels, objects and arrays in turn, and the second opens 100000
    // arrays. A reader that recursed without a limit could exhaust the stack here and end the
    // whole process instead of refusing one line.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":[";
    const Printed p = Print(deep + "\r\n" + std::string(100000, '[') + "\r\n" + FixtureJournal(), std::nullopt);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_NE(p.err.find("line 1 of the journal is not a record"), std::string::npos) << p.err.substr(0, 300);
    EXPECT_NE(p.err.find("line 2 of the journal is not a record"), std::string::npos) << p.err.substr(0, 300);
    EXPECT_NE(p.out.find("\n2    2025-03-02 08:00:00"), std::string::npos) << p.out;
}

TEST(QorvatJournal, TheFirstRecordIsReadAfterAByteOrderMark) {
    // A mark left on the first line would make that record unreadable as JSON, and the next one
    // would move up to run 1. Comparing with the table of the unmarked journal catches both the
    // lost row and the shifted number.
    const Printed table = Print("\xEF\xBB\xBF" + FixtureJournal(), std::nullopt);
    EXPECT_EQ(table.out, Print(FixtureJournal(), std::nullopt).out);
    EXPECT_NE(Print("\xEF\xBB\xBF" + FixtureJournal(), 1).out.find("run 1: 2025-03-01 22:14:05"), std::string::npos);
}

TEST(QorvatJournal, ControlCharactersReachTheTerminalEscaped) {
    // Nearly every text field that is printed carries a control of its own, so a field that is
    // printed without escaping fails the test. The literals in detail are split because b, 3 and c
    // would otherwise be read as part of the hex escape before them.
    RunRecord r;
    r.time = "2025-03-01T22:14:05.120+02:00";
    r.user = "ad\x1b[2Jmin";
    r.computer = "pc\a";
    r.procedure = "run\tswitch";
    r.target = "erp\x1b]0;owned\x07";
    r.detail = "a\x7f" "b\xc2\x9b" "31m\xe2\x80\xae" "c\xe2\x81\xa6";
    r.statements = {{"update t set x = 1\x1b[1A", std::nullopt, 0, 1, std::nullopt, "e\x08rr", {}}};
    r.messages = {"Προσοχή.\r\nΝαι\x1b[0m"};
    const std::string journal = journal::FormatRecord(r);
    for (const std::optional<int> run : {std::optional<int>(), std::optional<int>(1)}) {
        const Printed p = Print(journal, run);
        EXPECT_EQ(p.exitCode, 0);
        // The cast to unsigned matters where char is signed: the bytes of Greek letters would be
        // negative there and would fail the comparison with 0x20.
        for (const char c : p.out)
            EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f))
                << "a raw control character " << static_cast<int>(c) << " in\n" << p.out;
        // These three are controls made of several bytes, each 0x80 or above, so the loop over
        // single bytes cannot notice them.
        for (const std::string bad : {"\xc2\x9b", "\xe2\x80\xae", "\xe2\x81\xa6"})
            EXPECT_EQ(p.out.find(bad), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("ad\\u001b[2Jmin@pc\\u0007"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("Προσοχή. Ναι\\u001b[0m"), std::string::npos) << p.out;
    }
    // Procedure and database are checked here in the form of the single run, which also prints the
    // detail, the statements and their errors; the table has no columns for those.
    const Printed one = Print(journal, 1);
    EXPECT_NE(one.out.find("procedure: run\\u0009switch\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("database: erp\\u001b]0;owned\\u0007\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("a\\u007fb\\u009b31m\\u202ec\\u2066"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("[1] update t set x = 1\\u001b[1A\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("error: e\\u0008rr"), std::string::npos) << one.out;
}

// A field of the wrong type anywhere that the table or one run reads: the
// line is no record for either, and the records after it keep their numbers.
TEST(QorvatJournal, TheTableAndOneRunAgreeOnWhatIsARecord) {
    const std::string good = journal::FormatRecord([] {
        RunRecord r;
        r.time = "2025-03-03T10:00:00.000+02:00";
        r.procedure = "ERPDoActions";
        r.outcome = Outcome::Committed;
        r.statements = {{"update Client set TaxCat = 0 where TaxCat = 5", std::nullopt, 0, 3, 4, "", {}}};
        return r;
    }());
    // Each pair swaps one value for another of the wrong kind and leaves the line valid JSON, so
    // it is the check of the field that must refuse it, not the parser. In the first pair the rest
    // of the SQL text moves into an extra member "x" to keep the syntax whole.
    const std::vector<std::pair<std::string, std::string>> wrongs{
        {"\"sql\":\"update", "\"sql\":1,\"x\":\"update"},
        {"\"ms\":3", "\"ms\":\"3\""},
        {"\"rows\":4", "\"rows\":[4]"},
        {"\"error\":null", "\"error\":false"},
        {"\"detail\":null", "\"detail\":{}"},
        {"\"target\":null", "\"target\":7"},
        {"\"version\":\"2.8.0.0\"", "\"version\":2.8"},
        {"\"status\":null", "\"status\":\"0\""},
        {"\"messages\":[]", "\"messages\":[1]"},
        {"\"statements\":[", "\"statements\":[1,"},
    };
    for (const auto& [from, to] : wrongs) {
        std::string wrong = good;
        // Without this guard a pair whose text no longer occurs in the record would make replace
        // throw, and the failure would not say which pair it was.
        ASSERT_NE(wrong.find(from), std::string::npos) << from;
        wrong.replace(wrong.find(from), from.size(), to);
        const std::string journal = wrong + good;
        const Printed table = Print(journal, std::nullopt);
        EXPECT_NE(table.err.find("line 1 of the journal is not a record"), std::string::npos) << to;
        EXPECT_EQ(table.out.find("\n2 "), std::string::npos) << to << "\n" << table.out;
        const Printed first = Print(journal, 1);
        EXPECT_EQ(first.exitCode, 0) << to << first.err;
        EXPECT_NE(first.out.find("run 1: 2025-03-03 10:00:00"), std::string::npos) << to << first.out;
        EXPECT_NE(first.err.find("line 1 of the journal is not a record"), std::string::npos) << to;
        // Only one record counts, so asking for run 2 is a usage error. Had the spoiled line been
        // numbered, the good record would be found here.
        EXPECT_EQ(Print(journal, 2).exitCode, 2) << to;
    }
}

// A snapshot's record stands in its place with no number of its own, so that
// --run N names the same run as before it was taken; one without its digest
// is no record.
TEST(QorvatJournal, ASnapshotsRecordIsShownWithoutARunNumber) {
    const std::string snapshot = journal::FormatRecord(
        SnapshotRecordOf("erp", "erp", "", {"ab12", "2025-03-01T20:00:00.000000Z", "night.json"}, {"2025-03-01T22:00:00.000+02:00", "admin", "ERP-01"}));
    std::string noDigest = snapshot;
    noDigest.replace(noDigest.find("\"sha256\":\"ab12\""), 15, "\"sha256\":null");
    const std::string text = snapshot + FixtureJournal() + noDigest;
    std::istringstream in(text);
    std::ostringstream out, err;
    ASSERT_EQ(PrintJournal(in, std::nullopt, out, err), 0);
    EXPECT_NE(out.str().find("\n-    2025-03-01 22:00:00  admin@ERP-01         erp       snapshot     taken        0           night.json\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\n1    2025-03-01 22:14:05"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("a snapshot without its sha256"), std::string::npos) << err.str();
    std::istringstream again(text);
    std::ostringstream one, oneErr;
    ASSERT_EQ(PrintJournal(again, 1, one, oneErr), 0);
    EXPECT_NE(one.str().find("procedure: NewVATApply"), std::string::npos) << one.str();
}

// A snapshot commits nothing: its record says it was taken, and one written
// when such records said "committed" is shown as taken too.
TEST(QorvatJournal, ASnapshotIsTakenNotCommitted) {
    const std::string taken = journal::FormatRecord(
        SnapshotRecordOf("erp", "erp", "", {"ab12", "2025-03-01T20:00:00.000000Z", "night.json"}, {"2025-03-01T22:00:00.000+02:00", "admin", "ERP-01"}));
    EXPECT_NE(taken.find("\"outcome\":\"taken\""), std::string::npos) << taken;
    std::string older = taken;
    older.replace(older.find("\"outcome\":\"taken\""), 17, "\"outcome\":\"committed\"");
    for (const std::string& record : {taken, older}) {
        const Printed table = Print(record, std::nullopt);
        EXPECT_NE(table.out.find("  snapshot   taken "), std::string::npos) << table.out;
        EXPECT_EQ(table.out.find("committed"), std::string::npos) << table.out;
    }
}

// Each category's role in the words the preview and the question use for
// it, in every procedure; a role this version does not know stays as written.
TEST(QorvatJournal, TheCategoriesAreNamedByTheirRolesInWords) {
    const struct {
        const char* role;
        const char* line;
    } cases[] = {
        {"newRates", "  the category of the new rates: 4 Νέοι\n"},
        {"newRatesTo", "  the category of the new rates becomes: 4 Νέοι\n"},
        {"inUse", "  the category in use: 4 Νέοι\n"},
        {"oldRatesTo", "  the category in use becomes: 4 Νέοι\n"},
        {"normalInUse", "  normal regime, the category in use: 4 Νέοι\n"},
        {"normalOldRatesTo", "  normal regime, the old-rates category: 4 Νέοι\n"},
        {"reducedInUse", "  reduced regime, the category in use: 4 Νέοι\n"},
        {"reducedOldRatesTo", "  reduced regime, the old-rates category: 4 Νέοι\n"},
        {"new", "  the new VAT category: 4 Νέοι\n"},
        {"laterRole", "  laterRole: 4 Νέοι\n"},
    };
    for (const auto& c : cases) {
        RunRecord r;
        r.time = "2025-03-03T10:00:00.000+02:00";
        r.procedure = "run switch";
        r.outcome = Outcome::Committed;
        r.categories = {{c.role, 4, "Νέοι"}};
        const Printed one = Print(journal::FormatRecord(r), 1);
        EXPECT_NE(one.out.find(std::string("inputs:\n") + c.line), std::string::npos) << c.role << "\n" << one.out;
    }
}

// qorvat's records name the books as the server named them for the
// session, which the connection string may not; the connection string's
// target stands only for records that have no such name, and the add-in's
// name none.
TEST(QorvatJournal, TheDatabaseIsTheServersNameWhereTheRecordHasIt) {
    RunRecord run = CompanionRecord();
    run.time = "2025-03-03T09:00:00.000+02:00";
    run.target = "mysql";
    run.database = "erp_books";
    const std::string snapshot = journal::FormatRecord(SnapshotRecordOf(
        "mysql", "erp_books", "", {"ab12", "2025-03-03T06:00:00.000000Z", "night.json"}, {"2025-03-03T08:00:00.000+02:00", "admin", "laptop"}));
    const Printed table = Print(FixtureJournal() + snapshot + journal::FormatRecord(run), std::nullopt);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const auto line = [&](const std::string& start) {
        const std::size_t at = table.out.find("\n" + start);
        return at == std::string::npos ? std::string() : table.out.substr(at + 1, table.out.find('\n', at + 1) - at - 1);
    };
    const std::vector<std::pair<std::string, std::string>> shown{
        {"1    ", "  —  "}, {"2    ", "  erp  "}, {"-    ", "  erp_books  "}, {"3    ", "  erp_books  "}};
    for (const auto& [start, database] : shown)
        EXPECT_NE(line(start).find(database), std::string::npos) << start << "\n" << table.out;
    EXPECT_EQ(table.out.find("mysql"), std::string::npos) << table.out;
    const Printed one = Print(FixtureJournal() + snapshot + journal::FormatRecord(run), 3);
    EXPECT_NE(one.out.find("database: erp_books\n"), std::string::npos) << one.out;
}

// A journal that cannot be read is named by its full path, with the reason.
TEST(QorvatJournal, AnUnreadableJournalIsNamedWithItsFolderAndTheReason) {
    const qor::testing::TempFolder folder;
    const std::filesystem::path locked = folder.Write("locked.log", "");
    // Without any rights the file exists but cannot be opened, which gives another reason than a
    // missing file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::filesystem::path current = std::filesystem::current_path();
    // The requests name their files relative to the current folder, so the full path in the
    // message can only come from the command resolving it.
    std::filesystem::current_path(folder.path());
    struct Case {
        std::string file;
        std::filesystem::path full;
        std::string reason;
    };
    std::vector<Case> cases{{".", folder.path(), "it is a folder"},
                            {"missing.log", folder.path() / "missing.log", "No such file or directory"}};
    // Only where the rights hold: the root user reads a file of no rights.
    if (::geteuid() != 0) cases.push_back({"locked.log", locked, "Permission denied"});
    for (const Case& c : cases) {
        JournalRequest request;
        request.file = c.file;
        std::ostringstream out, err;
        // An unreadable journal ends with exit code 2, like a wrong argument, and prints nothing
        // to standard output, not even the header of the table.
        EXPECT_EQ(ShowJournal(request, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "qorvat: the journal " + c.full.lexically_normal().string() + " cannot be read: " + c.reason +
                                 "\n");
    }
    // The current folder belongs to the whole process, so it is put back for the tests that run
    // after this one.
    std::filesystem::current_path(current);
}

// The inputs inform the reader and never decide what is a record: a record
// whose category code was edited into a text keeps its number, so that
// --run N names the same run in the table, the check and the undo.
TEST(QorvatJournal, InputsOfAnotherKindLeaveTheRecordARecord) {
    RunRecord r;
    r.time = "2025-03-03T10:00:00.000+02:00";
    r.procedure = "run transfer";
    r.outcome = Outcome::Committed;
    r.categories = {{"normalOldRatesTo", 10, "Παλαιοί"}};
    std::string edited = journal::FormatRecord(r);
    const std::size_t code = edited.find("\"code\":10");
    ASSERT_NE(code, std::string::npos) << edited;
    edited.replace(code, 9, "\"code\":\"ten\"");
    const Printed table = Print(edited, std::nullopt);
    EXPECT_EQ(table.err, "");
    EXPECT_NE(table.out.find("\n1  "), std::string::npos) << table.out;
    const Printed one = Print(edited, 1);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("normal regime, the old-rates category: ? Παλαιοί"), std::string::npos) << one.out;
}


// A note on a statement stands under the statement it numbers; one that
// numbers none of the record's, or is no note, stays a message of its own.
TEST(QorvatJournal, AStatementsNoteStandsUnderItsStatement) {
    RunRecord r = StampedRecord({"2025-03-02T08:00:00.000+02:00", "admin", "laptop"}, "run transfer");
    r.outcome = Outcome::Committed;
    r.statements = {{"Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=0", 18.0, 0, 1, 0, "", {}},
                    {"Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=1", 11.0, 0, 1, 1, "", {}}};
    // StatementNoteMessage counts from 0 while the printed text counts from 1: index 0 goes under
    // [1], and index 2 reads "statement 3", which a record of two statements does not have. The
    // last two are written by hand, because the helper is not meant to produce such texts.
    r.messages = {"Η μετατροπή ολοκληρώθηκε επιτυχώς", StatementNoteMessage(0, "0 rows: the rate was already 18\x1b[2J"),
                  StatementNoteMessage(2, "names no statement of the record"), "statement 01x: no number",
                  "statement 0: no statement 0"};
    // A note that finds its statement is printed in brackets below it and loses its "statement 1:"
    // prefix; the others keep theirs and their order among the messages. The escape character
    // inside the note is made visible there as well.
    const Printed p = Print(journal::FormatRecord(r), 1);
    EXPECT_NE(p.out.find("[1] Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=0\n"
                         "    ? = 18, status 0, 1 ms, rows 0\n"
                         "    (0 rows: the rate was already 18\\u001b[2J)\n"
                         "[2] Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=1\n"
                         "    ? = 11, status 0, 1 ms, rows 1\n"
                         "message: Η μετατροπή ολοκληρώθηκε επιτυχώς\n"
                         "message: statement 3: names no statement of the record\n"
                         "message: statement 01x: no number\n"
                         "message: statement 0: no statement 0\n"),
              std::string::npos)
        << p.out;
}

}  // namespace
}  // namespace qor::qorvat
