// qorvat journal on a small journal written by the journal's own formatter:
// the table of runs, the statements of one run, and lines that are not
// records passed over with a word.
#include <gtest/gtest.h>

#include <sstream>

#include "journal/record_format.h"
#include "journal_command.h"
#include "journal_table.h"
#include "invocation.h"

namespace qor::companion {
namespace {

using journal::Outcome;
using journal::RunRecord;

std::string FixtureJournal() {
    RunRecord dll;
    dll.time = "2025-03-01T22:14:05.120+02:00";
    dll.user = "Διαχειριστής";
    dll.computer = "ERP-01";
    dll.sessionLevel = 1;
    dll.procedure = "NewVATApply";
    dll.statements = {{"update InvVat set VATVal = ? where TaxCat = 0 and VATCtgr = 0", 24.0, 0, 12, 3, ""},
                      {"update DocHdPur set TaxCat = 11 where TaxCat = 1", std::nullopt, 1644, 7, std::nullopt,
                       "Duplicate entry"}};
    dll.outcome = Outcome::RolledBack;
    dll.status = 1644;
    dll.detail = "Προβλημα στην ενημέρωση του πίνακα DocHdPur";
    dll.messages = {"Θέλετε να συνεχίσετε;\r\nΝαι", "Προβλημα"};

    RunRecord companion;
    companion.time = "2025-03-02T08:00:00.000+02:00";
    companion.user = "admin";
    companion.computer = "laptop";
    companion.program = "qorvat";
    companion.procedure = "run switch";
    companion.target = "erp";
    companion.outcome = Outcome::Refused;
    companion.status = -32001;
    companion.messages = {"συγχώνευε"};

    return journal::FormatRecord(dll) + "{\"time\": \"2025-03-01T23:\r\n" + "\r\n" + "[1, 2]\r\n" +
           journal::FormatRecord(companion);
}

struct Printed {
    int exitCode;
    std::string out;
    std::string err;
};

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
              "run  time                 user@computer        procedure    outcome      statements  first message\n"
              "1    2025-03-01 22:14:05  Διαχειριστής@ERP-01  NewVATApply  rolled back  2           Θέλετε να συνεχίσετε; Ναι\n"
              "2    2025-03-02 08:00:00  admin@laptop         run switch   refused      0           συγχώνευε\n");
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
              "outcome: rolled back, status 1644: Προβλημα στην ενημέρωση του πίνακα DocHdPur\n"
              "[1] update InvVat set VATVal = ? where TaxCat = 0 and VATCtgr = 0\n"
              "    ? = 24, status 0, 12 ms, rows 3\n"
              "[2] update DocHdPur set TaxCat = 11 where TaxCat = 1\n"
              "    status 1644, 7 ms, error: Duplicate entry\n"
              "message: Θέλετε να συνεχίσετε; Ναι\n"
              "message: Προβλημα\n");
    // Run 2 is the record after the broken lines: they take no number.
    const Printed second = Print(FixtureJournal(), 2);
    EXPECT_NE(second.out.find("run 2: 2025-03-02 08:00:00  admin@laptop\n"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("target: erp\n"), std::string::npos) << second.out;
}

TEST(QorvatJournal, ARunThatIsNotThereIsAUsageError) {
    const Printed p = Print(FixtureJournal(), 3);
    EXPECT_EQ(p.exitCode, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find("there is no run 3 in the journal; it holds 2"), std::string::npos) << p.err;
}

TEST(QorvatJournal, ReadsTheFileThatRunAppendsTo) {
    const auto parse = [](std::vector<const char*> words) {
        return ParseJournalArguments(static_cast<int>(words.size()), words.data());
    };
    EXPECT_EQ(JournalFilePath(parse({})), "QorERPSwitchTAXCategory.log");
    EXPECT_EQ(JournalFilePath(parse({"--settings", "company/QorERPSwitchTAXCategory.ini"})),
              "company/QorERPSwitchTAXCategory.log");
    EXPECT_EQ(JournalFilePath(parse({"night.log", "--run", "4"})), "night.log");
    EXPECT_EQ(parse({"--run=4"}).run, 4);
    for (const std::vector<const char*>& wrong :
         std::vector<std::vector<const char*>>{{"--run", "0"}, {"--run", "x"}, {"--run"}, {"a.log", "b.log"}, {"--all"}})
        EXPECT_THROW(parse(wrong), UsageError) << wrong.front();
}

}  // namespace
}  // namespace qor::companion
