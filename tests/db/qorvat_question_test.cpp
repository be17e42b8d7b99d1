// The question before a run, asked on a real pseudo-terminal: what the run
// will do with the categories by name, then a yes runs it and anything else
// ends it with nothing run and nothing recorded; without a terminal a run
// needs --yes. And what is refused before any statement because it could
// only fail: an old-rates category that already holds rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "qorvat_process_support.h"
#include "standin/standin_config.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

class QorvatQuestion : public FreshDatabase {
protected:
    std::string Connection() const { return ConfigFor(kDatabase).connection; }
    std::string Log() const { return (folder.path() / "night.log").string(); }
    qor::testing::TempFolder folder;
};

struct AnswerCase {
    std::string name;
    std::string typed;
    int exitCode;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class QorvatAnswers : public QorvatQuestion, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QorvatAnswers, OnlyAYesRunsAndAnyOtherAnswerLeavesNoTrace) {
    const auto before = DumpHostTables(*session);
    const ProcessResult run = RunQorvatOnTerminal({"run", "transfer", "--connect", Connection(), "--log", Log(),
                                                   "--normal-rates", "25", "--normal-to", "10"},
                                                  GetParam().typed);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out;
    // What it will do comes before the question, each category with its name and the rates old and new.
    const std::size_t question = run.out.find("Να ξεκινήσει η εκτέλεση;");
    ASSERT_NE(question, std::string::npos) << run.out;
    const std::size_t what = run.out.find("the rates of category 0 Κανονικό καθεστώς are copied to the old-rates "
                                          "category 10 Παλαιοί συντελεστές κανονικού");
    EXPECT_LT(what, question) << run.out;
    EXPECT_LT(run.out.find("high (VAT category 0 Κανονικός): 24 -> 25"), question) << run.out;
    EXPECT_LT(run.out.find("low (VAT category 1 Μειωμένος): 13, left as it is"), question) << run.out;

    if (GetParam().exitCode == 0) {
        EXPECT_NE(run.out.find("outcome: committed"), std::string::npos) << run.out;
        ASSERT_EQ(RunRecords(Log()).size(), 1u);
        EXPECT_EQ(Column(*Connect(), "select VATVal from InvVat where TaxCat = 0 and VATCtgr = 0").at(0), "25");
        return;
    }
    // A stop is said to be one; only an answer is taken for a no.
    const bool stopped = GetParam().exitCode == 130;
    EXPECT_NE(run.out.find(stopped ? "not run: stopped at the question; nothing was changed and nothing recorded"
                                   : "not run: the answer was not yes"),
              std::string::npos)
        << run.out;
    if (stopped) {
        EXPECT_EQ(run.out.find("the answer was not yes"), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.out.find("outcome:"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(Log()) && !ReadWholeFile(Log()).empty()) << ReadWholeFile(Log());
    EXPECT_EQ(DumpHostTables(*Connect()), before);
}

INSTANTIATE_TEST_SUITE_P(Typed, QorvatAnswers,
                         ::testing::Values(AnswerCase{"GreekYes", "Ναι", 0}, AnswerCase{"GreekLetter", "ν", 0},
                                           AnswerCase{"EnglishCapital", "Y", 0}, AnswerCase{"GreekNo", "όχι", 10},
                                           AnswerCase{"JustEnter", "", 10}, AnswerCase{"Typo", "yess", 10},
                                           // Ctrl+C at the question: nothing began, so nothing is recorded.
                                           AnswerCase{"CtrlC", "\x03", 130}));

TEST_F(QorvatQuestion, WithoutATerminalARunWithoutYesIsRefusedBeforeAnyConnection) {
    // A data source that does not exist: had it tried to connect, the exit would be 5.
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"run", "switch", "--connect", "DSN=qor-no-such-source", "--log", Log()},
          std::vector<std::string>{"run", "undo", "--before", "s.json", "--run", "1", "--connect",
                                   "DSN=qor-no-such-source", "--journal", Log()}}) {
        const ProcessResult run = RunQorvatAsWritten(line);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("give --yes"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(Log()));
    }
    // A plan asks nothing, so --yes does not belong to it.
    EXPECT_EQ(RunQorvatAsWritten({"plan", "--yes", "switch", "--connect", Connection()}).exitCode, 2);
}

struct HeldCase {
    std::string name;
    std::vector<std::string> regimes;
    std::string said;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class QorvatOldRatesHeld : public QorvatQuestion, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(QorvatOldRatesHeld, AreRefusedBeforeAnyStatementWithTheCategoryNamed) {
    const auto before = DumpHostTables(*session);
    for (const char* mode : {"plan", "run"}) {
        std::vector<std::string> line{mode, "transfer", "--connect", Connection(), "--log", Log()};
        line.insert(line.end(), GetParam().regimes.begin(), GetParam().regimes.end());
        const ProcessResult run = RunQorvat(line);
        EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
        // A refusal is no result: it goes to standard error, whatever standard output is.
        EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find(GetParam().said), std::string::npos) << run.out;
        EXPECT_EQ(ReportedStatements(run.out).size(), 0u) << run.out;
    }
    const auto records = JournalRecords(Log());
    ASSERT_EQ(records.size(), 2u);
    for (const JsonValue& record : records) {
        EXPECT_EQ(record["outcome"].text(), "refused");
        EXPECT_TRUE(record["statements"].array().empty());
        EXPECT_NE(record["detail"].text().find(GetParam().said), std::string::npos) << record["detail"].text();
    }
    EXPECT_EQ(DumpHostTables(*Connect()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, QorvatOldRatesHeld,
    ::testing::Values(
        // The two regimes' old-rates categories swapped onto categories in use.
        HeldCase{"OntoTheOtherRegimesCategory",
                 {"--normal-rates", "25", "--normal-to", "1"},
                 "the old-rates category 1 Μειωμένο καθεστώς of the normal regime already holds rates (4 rows of InvVat)"},
        HeldCase{"OntoACategoryWithRatesOfItsOwn",
                 {"--reduced-rates", "18", "--reduced-to", "5"},
                 "the old-rates category 5 Νέοι συντελεστές κανονικού of the reduced regime already holds rates"},
        HeldCase{"BothRegimesOntoOne",
                 {"--normal-rates", "25", "--normal-to", "10", "--reduced-rates", "18", "--reduced-to", "10"},
                 "the normal and the reduced regime both copy their rates to category 10 Παλαιοί συντελεστές κανονικού"}));

struct RedirectCase {
    std::string name;
    bool errToFile;  // 2> as well as >
    std::string typed;
    int exitCode;
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class QorvatRedirected : public QorvatQuestion, public ::testing::WithParamInterface<RedirectCase> {};

// `qorvat run ... > run.log`: the person at the terminal still reads what the
// run will do and its question, and the file holds the results alone.
TEST_P(QorvatRedirected, TheQuestionReachesTheTerminalAndTheResultsTheFile) {
    const std::string outFile = (folder.path() / "run.out").string();
    const std::string errFile = GetParam().errToFile ? (folder.path() / "run.err").string() : "";
    const ProcessResult run = RunQorvatOnTerminalRedirected(
        {"run", "transfer", "--connect", Connection(), "--log", Log(), "--normal-rates", "25", "--normal-to", "10"},
        {{"Να ξεκινήσει η εκτέλεση;", {}, GetParam().typed}}, outFile, errFile);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out;
    const std::string results = ReadWholeFile(outFile);
    const std::string preview = "the rates of category 0 Κανονικό καθεστώς are copied to the old-rates category 10";
    EXPECT_LT(run.out.find(preview), run.out.find("Να ξεκινήσει η εκτέλεση;")) << run.out;
    for (const std::string& asked : {preview, std::string("Να ξεκινήσει η εκτέλεση;"), std::string("not run:")})
        EXPECT_EQ(results.find(asked), std::string::npos) << results;
    if (GetParam().exitCode == 0) {
        EXPECT_NE(results.find("outcome: committed"), std::string::npos) << results;
        EXPECT_FALSE(ReportedStatements(results).empty()) << results;
        EXPECT_EQ(run.out.find("outcome:"), std::string::npos) << run.out;
    } else {
        EXPECT_NE(run.out.find("not run: the answer was not yes"), std::string::npos) << run.out;
        EXPECT_EQ(results, "");
    }
    if (!errFile.empty()) {
        EXPECT_EQ(ReadWholeFile(errFile).find("Να ξεκινήσει"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, QorvatRedirected,
                         ::testing::Values(RedirectCase{"OutputToAFileNo", false, "όχι", 10},
                                           RedirectCase{"OutputAndErrorsToFilesNo", true, "όχι", 10},
                                           RedirectCase{"OutputAndErrorsToFilesYes", true, "Ναι", 0}));

// The undo asks too, once it knows its statements, and a no leaves no trace.
class QorvatUndoQuestion : public UndoRig {};

TEST_F(QorvatUndoQuestion, NamesTheRunItTakesBackAndANoLeavesNoRecord) {
    TakeSnapshot();
    const int run = Run(NightRun::NewRates);
    const auto afterRun = ChecksumsNow();
    const std::size_t records = Journal().size();
    const std::vector<std::string> line = UndoWords("run", run);
    const ProcessResult no = RunQorvatOnTerminal(line, "n");
    EXPECT_EQ(no.exitCode, 10) << no.out;
    EXPECT_LT(no.out.find("the undo will take back run " + std::to_string(run) + ": NewVATApply"),
              no.out.find("Να ξεκινήσει η εκτέλεση;"))
        << no.out;
    EXPECT_NE(no.out.find("CategNormal, CategReduced"), std::string::npos) << no.out;
    EXPECT_EQ(Journal().size(), records);
    EXPECT_EQ(ChecksumsNow(), afterRun);

    const ProcessResult stopped = RunQorvatOnTerminal(line, "\x03");
    EXPECT_EQ(stopped.exitCode, 130) << stopped.out;
    EXPECT_NE(stopped.out.find("not run: stopped at the question"), std::string::npos) << stopped.out;
    EXPECT_EQ(stopped.out.find("the answer was not yes"), std::string::npos) << stopped.out;
    EXPECT_EQ(Journal().size(), records);

    const ProcessResult yes = RunQorvatOnTerminal(line, "ναι");
    EXPECT_EQ(yes.exitCode, 0) << yes.out;
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

// The settings file lives outside the books: the undo names what the run wrote
// there, from the run's record, and says that it leaves it.
TEST_F(QorvatUndoQuestion, SaysWhatTheRunWroteIntoTheSettingsFileAndLeavesIt) {
    const std::string settings = folder.Write("QorERPSwitchTAXCategory.ini", "[NEWVATSNORMAL]\r\nVatHigh=23\r\n").string();
    TakeSnapshot();
    const ProcessResult run = RunQorvat(
        RunWords({"run", "transfer", "--settings", settings, "--normal-rates", "24,13,6", "--normal-to", "10"}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string written = ReadWholeFile(settings);
    const int number = static_cast<int>(Journal().size());
    for (const char* mode : {"plan", "run"}) {
        const ProcessResult undo = Undo(mode, number);
        EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
        // What it will do is the plan's result, and the run's preview, which goes to standard error.
        const std::string shown = undo.out + undo.err;
        EXPECT_NE(shown.find("the run wrote CategNormal = 10 Παλαιοί συντελεστές κανονικού, CategReduced = -1 "
                                "(none) into " + std::filesystem::absolute(settings).string() +
                                "; the undo does not put the settings file back"),
                  std::string::npos)
            << shown;
    }
    EXPECT_EQ(ReadWholeFile(settings), written);
}

// What a run refuses before its question, on a real terminal: whatever
// would only fail or could not have come from a dialog is said, and the
// question is never asked, nothing runs and the refusal is recorded. And
// what the preview and the question say about a restore the other way round
// and a category that the host names nowhere.
class RefusedBeforeAsking : public QorvatQuestion {
protected:
    // A configuration that gives the host's lists, as a site's does.
    std::string ListingConfig() const {
        std::string text = "connection = " + Connection() + "\n";
        for (const auto& [field, list] : standin::StandinConfig::DefaultValueLists())
            text += "valuelist." + field + " = " + list + "\n";
        return folder.Write("listing.conf", text).string();
    }
};

TEST_F(RefusedBeforeAsking, WhatCouldOnlyFailIsRefusedBeforeTheQuestion) {
    struct Case {
        const char* name;
        std::function<std::vector<std::string>()> line;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"the guide's restore after a transfer into its old-rates category",
         [this] {
             EXPECT_TRUE(ExitedWith(RunQorvat({"run", "transfer", "--connect", Connection(), "--log", Log(),
                                               "--normal-rates", "25", "--normal-to", "10"}),
                                    0));
             return std::vector<std::string>{"run", "switch", "--connect", Connection()};
         },
         {"InvVat: the rows of category 0 Κανονικό καθεστώς would take category 10 Παλαιοί συντελεστές κανονικού, "
          "which already holds rows of the same VATCtgr 0, 1, 2"}},
        {"items of several VAT categories",
         [this] {
             const std::vector<std::string> keys =
                 Column(*Connect(), "select min(aa) from material where vatctgr is not null group by vatctgr order by 1");
             EXPECT_GE(keys.size(), 2u);
             return std::vector<std::string>{"run", "items", "--connect", Connection(), "--keys",
                                             keys.at(0) + "," + keys.at(1), "--new-category", "3"};
         },
         {"Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία", "the VAT categories "}},
        {"an old-rates category past the host's list",
         [this] {
             return std::vector<std::string>{"run", "transfer", "--config", ListingConfig(), "--normal-rates",
                                             "25", "--normal-to", "12", "--reduced-rates", "14", "--reduced-to", "13"};
         },
         {"tax category 12 of --normal-to is not in the host's list TradePerson.TaxCat that",
          "tax category 13 of --reduced-to", "listing.conf gives (12 entries, codes 0 to 11)"}},
        {"an item's VAT category past the host's list",
         [this] {
             return std::vector<std::string>{"run", "items", "--config", ListingConfig(), "--keys", "11",
                                             "--new-category", "7"};
         },
         {"VAT category 7 of --new-category is not in the host's list SKMaterial.VATCtgr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Log());
        std::vector<std::string> line = c.line();
        const auto before = DumpHostTables(*Connect());
        line.insert(line.end(), {"--log", Log()});
        const ProcessResult run = RunQorvatOnTerminalWith(line, {});
        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_EQ(run.out.find("Να ξεκινήσει η εκτέλεση;"), std::string::npos) << run.out;
        for (const std::string& said : c.said) EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
        EXPECT_EQ(DumpHostTables(*Connect()), before);
        const auto records = JournalRecords(Log());
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back()["outcome"].text(), "refused");
        EXPECT_TRUE(records.back()["statements"].array().empty());
    }
}

TEST_F(RefusedBeforeAsking, ThePreviewAndTheQuestionSayWhatIsUnusual) {
    struct Case {
        const char* name;
        std::vector<std::string> procedure;
        std::string note;      // in the preview, as "note: ..."
        bool askedAgain;       // said again just before the question
    };
    const std::vector<Case> cases{
        {"a restore the other way round",
         {"switch", "--new-cat", "0", "--to-new-cat", "5", "--old-cat", "5"},
         "this restore runs the other way round from the dialog's: it takes 0 Κανονικό καθεστώς for the category of "
         "the new rates and 5 Νέοι συντελεστές κανονικού for the one in use, where the dialog takes 5 Νέοι "
         "συντελεστές κανονικού and 0 Κανονικό καθεστώς",
         false},
        {"an old-rates category no list names, with no list given",
         {"transfer", "--normal-rates", "25", "--normal-to", "12"},
         "tax category 12 (--normal-to) has no name: the host lists no such category",
         true},
        {"an item's VAT category no list names, with no list given",
         {"items", "--keys", "11", "--new-category", "7"},
         "VAT category 7 (--new-category) has no name",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> plan{"plan"};
        plan.insert(plan.end(), c.procedure.begin(), c.procedure.end());
        plan.insert(plan.end(), {"--connect", Connection(), "--log", Log()});
        const ProcessResult planned = RunQorvat(plan);
        EXPECT_EQ(planned.exitCode, 0) << planned.out << planned.err;
        EXPECT_NE(planned.out.find("note: " + c.note), std::string::npos) << planned.out;

        std::vector<std::string> run = plan;
        run[0] = "run";
        const auto before = DumpHostTables(*Connect());
        const ProcessResult declined = RunQorvatOnTerminal(run, "όχι");
        EXPECT_EQ(declined.exitCode, 10) << declined.out;
        const std::size_t question = declined.out.find("Να ξεκινήσει η εκτέλεση;");
        ASSERT_NE(question, std::string::npos) << declined.out;
        EXPECT_LT(declined.out.find("note: " + c.note), question) << declined.out;
        const std::size_t again = declined.out.find("Προσοχή: " + c.note);
        if (c.askedAgain) {
            ASSERT_LT(again, question) << declined.out;
            // On the line just before the question.
            EXPECT_EQ(std::count(declined.out.begin() + static_cast<std::ptrdiff_t>(again),
                                 declined.out.begin() + static_cast<std::ptrdiff_t>(question), '\n'),
                      1)
                << declined.out;
        } else {
            EXPECT_EQ(again, std::string::npos) << declined.out;
        }
        EXPECT_EQ(DumpHostTables(*Connect()), before);
    }
}

}  // namespace
}  // namespace qor::dbtest
