// qorvat snapshot and qorvat check as processes against the throwaway
// server: a snapshot, a run through qorvat, a check that holds; and the
// wrong states a check must find, each named by table, category and key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "base/sha256.h"
#include "journal/record_format.h"
#include "json/json_value.h"
#include "qorvat_process_support.h"
#include "safety/read/item_name_reader.h"
#include "safety/report/report_text.h"
#include "safety/snapshot/snapshot.h"
#include "safety_net_rig.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using qorvat::ParseJson;

// The runs' journal is night.log beside the snapshot night.json; the check
// writes its page beside the snapshot, and its verdict comes as JSON.
class SafetyNet : public FreshDatabase, public SafetyNetRig {
protected:
    SafetyNet() : SafetyNetRig(kDatabase, {"night.json", "night.log", std::nullopt}) {}

    void Snapshot(const std::vector<std::string>& more = {}) { TakeSnapshot(more); }

    void Run(std::vector<std::string> procedure) {
        procedure.insert(procedure.begin(), "run");
        ASSERT_TRUE(ExitedWith(RunQorvat(RunWords(procedure)), 0));
    }

    ProcessResult Check(std::vector<std::string> more = {}) {
        more.insert(more.begin(), "--json");
        return RunQorvat(CheckWords(more));
    }

    ProcessResult Undo(int run, const std::vector<std::string>& more = {}) {
        return RunQorvat(UndoWords("run", run, more));
    }

    // Reports beside the snapshot named for run N and a check's minute, taken out
    // once counted so that the next procedure's report is its own.
    std::size_t ReportsNamedForRun(int run) const {
        const std::regex name("night\\.run-" + std::to_string(run) + "\\.\\d{4}-\\d\\d-\\d\\dT\\d{4}Z\\.check\\.html");
        std::size_t found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path("night.json")).parent_path()))
            if (std::regex_match(entry.path().filename().string(), name)) {
                ++found;
                std::filesystem::remove(entry.path());
            }
        return found;
    }

    // The differences the JSON report names, "table key expected->found".
    static std::vector<std::string> Named(const ProcessResult& check) {
        std::vector<std::string> named;
        const qorvat::JsonValue report = ParseJson(check.out);
        for (const auto& table : report["tables"].array())
            for (const auto& d : table["differences"].array()) {
                const auto category = [](const qorvat::JsonValue& v) {
                    return v.isNull() ? std::string("-") : std::to_string(static_cast<int>(v.number()));
                };
                named.push_back(table["table"].text() + " " + d["kind"].text() + " " +
                                (d["key"].isNull() ? "(copy of " + d["source"].text() + ")" : d["key"].text()) + " " +
                                category(d["expected"]) + "->" + category(d["found"]));
            }
        return named;
    }
};

const std::vector<std::string> kTransfer{"transfer", "--normal-rates", "25,14,7", "--normal-to", "10",
                                         "--reduced-rates", "18,10,5", "--reduced-to", "11"};

TEST_F(SafetyNet, EachProcedureRunThroughQorvatIsBorneOutByTheBooks) {
    struct Procedure {
        const char* name;
        std::vector<std::string> words;
        int exitCode = 0;
        const char* verdict = "holds";
    };
    const std::vector<Procedure> procedures{
        {"restore", {"switch"}},
        {"new rates, both regimes", kTransfer},
        {"items by key, with a group", {"items", "--keys", "1, 101", "--new-category", "2"}},
        // The statement's items are in its record, as its run locked them.
        {"items by statement", {"items", "--select", "select aa from material where aa in (2, 15)", "--new-category", "3"}},
    };
    for (const auto& [name, procedure, exitCode, verdict] : procedures) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Path("night.log"));
        ASSERT_NO_FATAL_FAILURE(Snapshot());
        ASSERT_NO_FATAL_FAILURE(Run(procedure));
        const auto journalBefore = ReadWholeFile(Path("night.log"));
        const ProcessResult check = Check();
        EXPECT_EQ(check.exitCode, exitCode) << check.out << check.err;
        EXPECT_EQ(ParseJson(check.out)["verdict"].text(), verdict);
        EXPECT_EQ(Named(check), std::vector<std::string>{});
        // Snapshot and check leave the journal as it was.
        EXPECT_EQ(ReadWholeFile(Path("night.log")), journalBefore);
        EXPECT_EQ(ReportsNamedForRun(1), 1u);
    }
}

TEST_F(SafetyNet, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
    const std::string missing = ": No such file or directory";
    const ProcessResult noSnapshot = Check();
    EXPECT_TRUE(ExitedWith(noSnapshot, 2));
    EXPECT_NE(noSnapshot.err.find("the snapshot " + snapshotPath + " cannot be read" + missing), std::string::npos)
        << noSnapshot.err;
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    std::filesystem::remove(journalPath);
    for (const ProcessResult& noJournal : {Check(), Undo(1), RunQorvat(UndoWords("plan", 1, {}))}) {
        EXPECT_TRUE(ExitedWith(noJournal, 2));
        EXPECT_NE(noJournal.err.find("the journal " + journalPath + " cannot be read" + missing), std::string::npos)
            << noJournal.err;
    }
    // What cannot be written, or is not there, is named by its full path and the reason.
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    const std::string nowhere = (folder.path() / "nodir" / "x.json").string();
    const ProcessResult unwritten =
        RunQorvat({"snapshot", "--config", config, "--out", nowhere, "--journal", Path("other.log")});
    EXPECT_EQ(unwritten.exitCode, 12) << unwritten.err;
    EXPECT_NE(unwritten.err.find("the snapshot " + nowhere + " cannot be written: its folder " +
                                 (folder.path() / "nodir").string() + " does not exist"),
              std::string::npos)
        << unwritten.err;
    for (const ProcessResult& noRun : {Check({"--run", "99"}), Undo(99)}) {
        EXPECT_TRUE(ExitedWith(noRun, 2));
        EXPECT_NE(noRun.err.find("there is no run 99 in the journal; it holds 1\n(the journal " + journalPath + ")"),
                  std::string::npos)
            << noRun.err;
    }
}

TEST_F(SafetyNet, NoFileTheLineNamesIsWrittenOverAndReplaceTakesOnlyQorvatsOwn) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    const std::string report = Path("filed.html");
    std::ofstream(report, std::ios::binary) << "the report an accountant signed";
    // Names of the configuration, the journal and the snapshot that are not their own spelling.
    std::filesystem::create_symlink(config, Path("link.conf"));
    std::filesystem::create_hard_link(journalPath, Path("hard.log"));
    const std::string dotted = (std::filesystem::path(snapshotPath).parent_path() / "." / "night.json").string();
    const std::map<std::string, std::string> kept{{config, ReadWholeFile(config)},
                                                  {snapshotPath, ReadWholeFile(snapshotPath)},
                                                  {journalPath, ReadWholeFile(journalPath)},
                                                  {report, ReadWholeFile(report)}};
    // Refused before any connection: the server named here does not exist.
    const std::string nowhere = "Driver={no such driver};Server=nowhere";
    const std::vector<std::string> check{"check", "--before", snapshotPath, "--connect", nowhere, "--journal", journalPath};
    const auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string said;
    };
    const std::vector<Case> cases{
        {"a second snapshot in the same file",
         {"snapshot", "--connect", nowhere, "--out", snapshotPath, "--journal", journalPath},
         "--replace"},
        {"the snapshot that guards a committed run, even asked",
         {"snapshot", "--connect", nowhere, "--out", dotted, "--journal", journalPath, "--replace"},
         "is the one taken before run 1 ("},
        {"a snapshot over the configuration",
         {"snapshot", "--config", config, "--out", Path("link.conf"), "--journal", Path("other.log"), "--replace"},
         "is the file that --config names"},
        {"a snapshot over its journal",
         {"snapshot", "--connect", nowhere, "--out", Path("hard.log"), "--journal", journalPath, "--replace"},
         "is the file that --journal names"},
        {"a snapshot's record into the configuration",
         {"snapshot", "--config", config, "--out", Path("new.json"), "--journal", Path("link.conf")},
         "is the file that --config names"},
        {"a report over a filed one", with(check, {"--out", report}), "--replace"},
        {"a report over a page qorvat did not write, even asked", with(check, {"--out", report, "--replace"}),
         "is no report that qorvat wrote"},
        {"a report over the configuration, even asked",
         with(check, {"--config", Path("link.conf"), "--out", config, "--replace"}), "is the file that --config names"},
        {"a report over the journal, even asked", with(check, {"--out", Path("hard.log"), "--replace"}),
         "is the file that --journal names"},
        {"a report over the snapshot, even asked", with(check, {"--out", dotted, "--replace"}),
         "is the file that --before names"},
        {"a run's record into the configuration",
         {"run", "switch", "--config", config, "--log", Path("link.conf")}, "is the file that --config names"},
        {"an undo's record into its snapshot",
         {"run", "undo", "--before", snapshotPath, "--run", "1", "--connect", nowhere, "--journal", dotted},
         "is the file that --before names"},
    };
    for (const auto& [name, words, said] : cases) {
        SCOPED_TRACE(name);
        const ProcessResult refused = RunQorvat(words);
        EXPECT_TRUE(ExitedWith(refused, 2));
        EXPECT_NE(refused.err.find(said), std::string::npos) << refused.err;
        for (const auto& [path, text] : kept) EXPECT_EQ(ReadWholeFile(path), text) << path;
        EXPECT_FALSE(std::filesystem::exists(Path("new.json")));
    }
    // Asked, the check writes over a report of its own.
    const std::string own = Path("own.html");
    ASSERT_TRUE(ExitedWith(RunQorvat(CheckWords({"--out", own})), 0));
    std::ofstream(own, std::ios::app) << "<!-- read -->";
    const ProcessResult replaced = RunQorvat(CheckWords({"--out", own}));
    EXPECT_TRUE(ExitedWith(replaced, 0));
    EXPECT_EQ(ReadWholeFile(own).find("<!-- read -->"), std::string::npos);
}

TEST_F(SafetyNet, AHistoryRowOfAnotherCategoryMovesWithItsDocument) {
    // Document 1001 moves with the normal regime; one of its history rows
    // carries category 3 of its own.
    RunClient(kDatabase, "update HistDocHdSal set TaxCat = 3 where AA = 2");
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    EXPECT_EQ(Column(*Connect(), "select TaxCat from HistDocHdSal where AA = 2"), std::vector<std::string>{"10"});
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(SafetyNet, EveryWrongStateIsNamedByTableCategoryAndKey) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    const auto wrongRows = folder.Write("wrong.sql",
        // one document put back under the category in use after the transfer
        "update DocHdSal set TaxCat = 0 where AA = 1002;\n"
        // one rate changed by hand
        "update InvVat set VATVal = 23 where TaxCat = 1 and VATCtgr = 0;\n"
        // one posting-model copy missing
        "delete from APMdlAcs where TaxCategory = 11;\n"
        // a customer the transfer never touches
        "update Client set TaxCat = 10 where AA = 2;\n"
        // a history row left behind without its document
        "update HistDocHdSal set TaxCat = 0 where AA = 4;\n");
    RunClientScript(kDatabase, wrongRows.string());
    const auto posting = Column(*Connect(), "select count(*) from APMdlAcs where TaxCategory = 1");
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    std::vector<std::string> expected{"InvVat content 5 1->1", "Client category 2 0->10",
                                      "HistDocHdSal category 4 10->0", "DocHdSal category 1002 10->0"};
    for (int i = 0; i < std::stoi(posting.at(0)); ++i) expected.push_back("APMdlAcs copyMissing");
    std::vector<std::string> named = Named(check);
    for (std::string& n : named)
        if (n.rfind("APMdlAcs copyMissing", 0) == 0) {
            EXPECT_NE(n.find(" 11->-"), std::string::npos) << n;
            n = "APMdlAcs copyMissing";
        }
    EXPECT_EQ(named, expected);
    // The rate shows in its category's rates too.
    bool rateNamed = false;
    const qorvat::JsonValue report = ParseJson(check.out);
    for (const auto& line : report["rates"].array())
        if (line["differs"].isNull() == false && std::get<bool>(line["differs"].data))
            rateNamed = line["category"].number() == 1 && line["vatCategory"].number() == 0 &&
                        line["found"].number() == 23 && line["expected"].number() == 18;
    EXPECT_TRUE(rateNamed) << check.out;

    // Without --json, the terminal names them as well.
    const ProcessResult text = RunQorvat(CheckWords({"--out", Path("wrong.html")}));
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.out.find("DocHdSal: 1 row differs (1002: category 10 Παλαιοί συντελεστές κανονικού expected, 0 Κανονικό καθεστώς found)"), std::string::npos)
        << text.out;
}

// A text of the books that looks like a password is hidden in the reports,
// and the JSON report stays JSON: each text is scrubbed before it is escaped,
// never the finished page or document.
TEST_F(SafetyNet, APasswordLikeTextInTheBooksLeavesTheReportsWhole) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    RunClient(kDatabase, "update APMdlAcs set AccountCode = 'PWD=\"x' where AA = 1");
    const ProcessResult check = Check({"--out", Path("hostile.html")});
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    ASSERT_NO_THROW(ParseJson(check.out)) << check.out;
    const std::vector<std::string> named = Named(check);
    EXPECT_NE(std::find(named.begin(), named.end(), "APMdlAcs content 1 0->0"), named.end()) << check.out;
    const qorvat::JsonValue report = ParseJson(check.out);
    for (const auto& table : report["tables"].array())
        for (const auto& d : table["differences"].array())
            if (table["table"].text() == "APMdlAcs" && d["key"].text() == "1") {
                EXPECT_NE(d["detail"].text().find("AccountCode: "), std::string::npos) << d["detail"].text();
                EXPECT_NE(d["detail"].text().find("PWD=***"), std::string::npos) << d["detail"].text();
                EXPECT_EQ(d["detail"].text().find("\"x"), std::string::npos) << d["detail"].text();
            }
    const std::string page = ReadWholeFile(Path("hostile.html"));
    EXPECT_NE(page.find("PWD=***"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos) << "the page is whole";
}

TEST_F(SafetyNet, RowsWrittenAfterTheRunAreShownApart) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    RunClient(kDatabase,
              "insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, TaxCat) "
              "values (2001, 'ΤΠ-2001', '2026-12-26', 1, 1, 1, 0);"
              "insert into HistDocHdSal (AA, DocumentAA, ChangeDate, TaxCat) values (901, 2001, '2026-12-26', 0);"
              "insert into InvVat (VATCtgr, VATVal, TaxCat) values (0, 24, 7)");
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    std::vector<std::string> later;
    const qorvat::JsonValue report = ParseJson(check.out);
    for (const auto& table : report["tables"].array())
        for (const auto& row : table["later"].array())
            later.push_back(table["table"].text() + " " + row.array()[0].text());
    ASSERT_EQ(later.size(), 3u) << check.out;
    EXPECT_EQ(later[0].rfind("InvVat ", 0), 0u);
    EXPECT_EQ(later[1], "HistDocHdSal 901");
    EXPECT_EQ(later[2], "DocHdSal 2001");
}

TEST_F(SafetyNet, OneSnapshotGuardsOneRun) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "15", "--new-category", "2"}));
    const ProcessResult both = Check();
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--run"), std::string::npos) << both.err;
    // The first run alone is not what the books show: the items moved since.
    const ProcessResult first = Check({"--run", "1"});
    EXPECT_EQ(first.exitCode, 1) << first.out << first.err;
    EXPECT_EQ(Named(first), std::vector<std::string>{"material category 15 0->2"});
    // The later run is named beside the row, as its possible cause, on the page and in the JSON.
    const qorvat::JsonValue firstReport = ParseJson(first.out);
    std::vector<std::string> causes;
    for (const auto& table : firstReport["tables"].array())
        for (const auto& d : table["differences"].array())
            for (const auto& cause : d["possibleCauses"].array()) causes.push_back(cause.text());
    ASSERT_EQ(causes.size(), 1u) << first.out;
    EXPECT_EQ(causes[0].rfind("run 2 (", 0), 0u) << causes[0];
    EXPECT_NE(causes[0].find("run items"), std::string::npos) << causes[0];
    std::string page;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path("night.json")).parent_path()))
        if (entry.path().filename().string().rfind("night.run-1.", 0) == 0) page = ReadWholeFile(entry.path().string());
    // The item is named by its key, then the code and name the books give it.
    EXPECT_NE(page.find("<td class=\"key\">15 "), std::string::npos) << page;
    EXPECT_NE(page.find("πιθανή αιτία, μεταγενέστερη εκτέλεση: run 2 ("), std::string::npos) << page;
    const ProcessResult none = Check({"--run", "3"});
    EXPECT_EQ(none.exitCode, 2);
}

// The undo of a run whose rows a later run moved again waits on the undo of
// that run: its plan says which, and so does the page of the check.
TEST_F(SafetyNet, ThePlanOfAnUndoNamesTheLaterRunInItsWay) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "15", "--new-category", "2"}));
    const ProcessResult plan = RunQorvat(UndoWords("plan", 1));
    EXPECT_EQ(plan.exitCode, 3) << plan.out << plan.err;
    const std::size_t named = plan.err.find("refused: run 2 (");
    ASSERT_NE(named, std::string::npos) << plan.err;
    const std::string line = plan.err.substr(named, plan.err.find('\n', named) - named);
    for (const char* said : {"run items", "came after run 1", "material, category 2: 1 row", "undo run 2 first",
                             "qorvat plan undo --run 2"})
        EXPECT_NE(line.find(said), std::string::npos) << said << "\n" << line;
    // It comes before the check's own groups of keys.
    EXPECT_LT(named, plan.err.find("the check of run 1 does not hold")) << plan.err;
    EXPECT_EQ(Check({"--run", "1"}).exitCode, 1);
    std::string page;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path("night.json")).parent_path()))
        if (entry.path().filename().string().rfind("night.run-1.", 0) == 0) page = ReadWholeFile(entry.path().string());
    EXPECT_NE(page.find("αναιρέστε πρώτα εκείνη"), std::string::npos) << page;
    EXPECT_LT(page.find("qorvat plan undo --run 2)"), page.find("<h2>Η εκτέλεση")) << page;
}

// Two item changes of one item after one snapshot: the second took the item
// from the category the first gave it, which the snapshot's row does not
// have. Its check alone does not hold, and its undo leaves the first's work.
TEST_F(SafetyNet, ASecondRunIsCheckedUnderItsOwnConditionAndItsUndoLeavesTheFirst) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "101", "--new-category", "2"}));
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "101", "--new-category", "3"}));
    // The journal records the snapshot before run 1: it is not run 2's.
    const ProcessResult second = Check({"--run", "2"});
    EXPECT_EQ(second.exitCode, 2) << second.out << second.err;
    EXPECT_NE(second.err.find("between the two:\n  run 1 ("), std::string::npos) << second.err;
    const ProcessResult undo = Undo(2);
    EXPECT_EQ(undo.exitCode, 2) << undo.out << undo.err;
    EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"3"});
    // Run 1 passed over (as if made on another company), run 2 is checked
    // under its own condition, which no row of the snapshot meets.
    const ProcessResult passed = Check({"--run", "2", "--pass-over", "1"});
    EXPECT_EQ(passed.exitCode, 1) << passed.out << passed.err;
    EXPECT_EQ(Named(passed), std::vector<std::string>{"material category 101 1->3"});
    const qorvat::JsonValue report = ParseJson(passed.out);
    ASSERT_EQ(report["passedOver"].array().size(), 1u) << passed.out;
    EXPECT_EQ(report["passedOver"].array()[0].text().rfind("run 1 (", 0), 0u);
    const ProcessResult refused = Undo(2, {"--pass-over", "1"});
    EXPECT_EQ(refused.exitCode, 3) << refused.out << refused.err;
    EXPECT_EQ(refused.out.find("\npassed over, made on another company: run 1 ("), std::string("qorvat run undo").size())
        << refused.out;
    EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"3"});
}

// The journal's records of qorvat name the database as the server named it
// for the session: a run of these books through a connection string written
// otherwise stands between the snapshot and the run checked, and a run whose
// connection string names these books but whose session went to another
// company's is passed over.
TEST_F(SafetyNet, ARunStandsBetweenByTheDatabaseTheServerNamed) {
    const std::string connection = ConfigFor(kDatabase).connection;
    // The same keywords in lower case and in another order.
    std::string reordered;
    {
        std::vector<std::string> parts;
        std::istringstream pieces(connection);
        for (std::string part; std::getline(pieces, part, ';');) {
            const std::size_t equals = part.find('=');
            std::string key = part.substr(0, equals);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            parts.insert(parts.begin(), key + part.substr(equals));
        }
        for (const std::string& part : parts) reordered += (reordered.empty() ? "" : ";") + part;
    }
    std::string throughAnother = connection;
    throughAnother.replace(throughAnother.find("DATABASE=qor_test"), 17, "DATABASE=mysql");
    const struct {
        const char* name;
        std::string connection;
        bool stands;
    } cases[] = {
        {"keywords in lower case and another order", reordered, true},
        {"another database changed to these books after connecting", throughAnother + ";INITSTMT=use qor_test", true},
        {"these books changed to another company's after connecting", connection + ";INITSTMT=use qor_other", false},
    };
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase("qor_other"));
    const std::string ownConfig = config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Path("night.log"));
        config = ownConfig;
        ASSERT_NO_FATAL_FAILURE(Snapshot());
        config = folder.Write("written-otherwise.conf", "connection = " + c.connection + "\n").string();
        ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "15", "--new-category", "2"}));
        config = ownConfig;
        ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "101", "--new-category", "3"}));
        const std::vector<JsonValue> records = Journal();
        const JsonValue* named = records.at(0).find("database");
        EXPECT_TRUE(named && named->isText() && named->text() == (c.stands ? "qor_test" : "qor_other"));

        const ProcessResult check = Check({"--run", "2"});
        const ProcessResult undo = Undo(2);
        if (c.stands) {
            EXPECT_EQ(check.exitCode, 2) << check.out << check.err;
            EXPECT_NE(check.err.find("between the two:\n  run 1 ("), std::string::npos) << check.err;
            EXPECT_EQ(undo.exitCode, 2) << undo.out << undo.err;
            EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"3"});
        } else {
            EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
            EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
            EXPECT_EQ(ServerChecksums(*Connect()), SnapshotChecksums());
        }
    }
    RunClient("", "drop database qor_other");
}

// The check and the undo reach the books the server names for the session,
// before they read them: a connection string that names another database
// and then changes to the snapshot's goes on, and one that names the
// snapshot's and changes to another company's is refused with nothing changed.
TEST_F(SafetyNet, TheServerNamesTheBooksTheCheckAndTheUndoReach) {
    const std::string connection = ConfigFor(kDatabase).connection;
    std::string throughAnother = connection;
    throughAnother.replace(throughAnother.find("DATABASE=qor_test"), 17, "DATABASE=mysql");
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase("qor_other"));
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "101", "--new-category", "2"}));
    const auto otherChecksums = [this] { return ServerChecksums(*standin::StandinSession::Connect(ConfigFor("qor_other"))); };
    const std::map<std::string, std::string> otherBefore = otherChecksums();

    config = folder.Write("elsewhere.conf", "connection = " + connection + ";INITSTMT=use qor_other\n").string();
    for (const ProcessResult& refused : {Check(), Undo(1)}) {
        EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
        const std::string said = refused.out + refused.err;
        EXPECT_NE(said.find("taken of the database qor_test"), std::string::npos) << said;
        EXPECT_NE(said.find("the database qor_other"), std::string::npos) << said;
    }
    EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"2"});
    EXPECT_EQ(otherChecksums(), otherBefore);

    config = folder.Write("through-mysql.conf", "connection = " + throughAnother + ";INITSTMT=use qor_test\n").string();
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const ProcessResult undo = Undo(1);
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(ServerChecksums(*Connect()), SnapshotChecksums());
    RunClient("", "drop database qor_other");
}

// The journal's order, not the clocks, places a recorded snapshot: one
// recorded after the run, or a file that is not the one recorded, proves
// nothing of the run, and neither the check nor the undo takes it.
TEST_F(SafetyNet, ASnapshotIsTakenOnlyInItsPlaceAndAsItWasWritten) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    const std::string written = ReadWholeFile(Path("night.json"));
    // The record holds the digest of the file's bytes as written.
    const std::string first = ReadWholeFile(Path("night.log")).substr(0, ReadWholeFile(Path("night.log")).find('\n'));
    EXPECT_EQ(ParseJson(first)["inputs"]["snapshot"]["sha256"].text(), qorvat::Sha256Hex(written));
    std::filesystem::copy_file(Path("night.json"), Path("first.json"));
    // Taken again after the run in the same place: the first, which the
    // run's undo needs, is never written over, so it is moved aside first.
    std::filesystem::remove(Path("night.json"));
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    const ProcessResult after = Check({"--run", "1"});
    EXPECT_EQ(after.exitCode, 2) << after.out << after.err;
    EXPECT_NE(after.err.find("records the snapshot after run 1"), std::string::npos) << after.err;
    EXPECT_EQ(Undo(1).exitCode, 2);
    // The first snapshot, edited by hand: a blank added still reads as JSON,
    // but no longer ends with its own digest.
    folder.Write("night.json", written + " ");
    EXPECT_EQ(Check({"--run", "1"}).exitCode, 2);
    EXPECT_EQ(Undo(1).exitCode, 2);
    // Edited and written again whole, its own digest matching: only the
    // journal's record of the file tells.
    qorvat::safety::Snapshot changed = qorvat::safety::LoadSnapshot(Path("first.json"));
    changed.Table("Client")->rows.SetCategoryAt(0, 9);
    qorvat::safety::SaveSnapshot(changed, Path("night.json"));
    const ProcessResult edited = Check({"--run", "1"});
    EXPECT_EQ(edited.exitCode, 2) << edited.out << edited.err;
    EXPECT_NE(edited.err.find("is not the one that the journal recorded"), std::string::npos) << edited.err;
    EXPECT_EQ(Undo(1).exitCode, 2);
    // As written, it is the run's.
    std::filesystem::copy_file(Path("first.json"), Path("night.json"), std::filesystem::copy_options::overwrite_existing);
    const ProcessResult whole = Check({"--run", "1"});
    EXPECT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    // qorvat journal shows the snapshots, which take no run number.
    const ProcessResult table = RunQorvat({"journal", Path("night.log")});
    EXPECT_NE(table.out.find("\n-  "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\n1  "), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("\n2  "), std::string::npos) << table.out;
}

// A snapshot recorded in another journal than the run's: the clocks place
// it, and the report says so.
TEST_F(SafetyNet, WithoutTheSnapshotsRecordTheClocksDecideAndTheReportSaysSo) {
    ASSERT_NO_FATAL_FAILURE(Snapshot({"--journal", Path("elsewhere.log")}));
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const qorvat::JsonValue report = ParseJson(check.out);
    ASSERT_FALSE(report["warnings"].array().empty()) << check.out;
    EXPECT_NE(report["warnings"].array()[0].text().find("no record of this snapshot"), std::string::npos) << check.out;
}

// Where the outcome's record of the journal's first run of procedure begins:
// the run's begun record comes first, and the outcome's is the later line
// with the same id. npos when there is none.
std::size_t OutcomeRecordOf(const std::string& journal, const std::string& procedure) {
    const std::size_t named = journal.find("\"procedure\":\"" + procedure + "\"");
    if (named == std::string::npos) return named;
    const std::size_t line = journal.rfind('\n', named) == std::string::npos ? 0 : journal.rfind('\n', named) + 1;
    const std::string id = ParseJson(journal.substr(line, journal.find('\n', line) - line))["id"].text();
    for (std::size_t at = journal.find('\n', line); at != std::string::npos; at = journal.find('\n', at + 1)) {
        const std::string next = journal.substr(at + 1, journal.find('\n', at + 1) - at - 1);
        if (next.find("\"id\":\"" + id + "\"") != std::string::npos && next.find("\"outcome\":") != std::string::npos)
            return at + 1;
    }
    return std::string::npos;
}

// A record edited by hand after a clean run: its parts no longer agree, so
// the check proves nothing (exit 1, naming the parts) and the undo refuses
// (exit 3), whatever the rows show. A row count edited alone is not borne
// out by the snapshot's rows either, and is named as rows that changed.
TEST_F(SafetyNet, ARecordWhosePartsDisagreeProvesNothing) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    const std::string journal = ReadWholeFile(Path("night.log"));
    // The run's record is its outcome's; the begun one before it is left as written.
    const std::size_t record = OutcomeRecordOf(journal, "run transfer");
    ASSERT_NE(record, std::string::npos) << journal;
    // Each edit replaces the text after `after` up to the next comma.
    const struct {
        const char* name;
        const char* after;
        const char* value;
        const char* said;
    } edits[] = {
        {"the rows of the statement that moves the sales documents", "update DocHdSal", "\"rows\":4321",
         "counted 4321 rows"},
        {"a rate in the inputs alone", "\"rates\":{\"normal\":[", "26", "binds the rate 25, and its inputs give 26"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        std::string edited = journal;
        std::size_t at = edited.find(e.after, record);
        ASSERT_NE(at, std::string::npos);
        at += std::string(e.after).size();
        if (std::string(e.value).rfind("\"rows\"", 0) == 0) at = edited.find("\"rows\":", at);
        edited.replace(at, edited.find(',', at) - at, e.value);
        folder.Write("night.log", edited);
        const ProcessResult check = Check();
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        std::string problems;
        const qorvat::JsonValue report = ParseJson(check.out);
        for (const auto& p : report["problems"].array()) problems += p.text() + "\n";
        EXPECT_NE(problems.find(e.said), std::string::npos) << problems;
        const auto books = CaptureHostTables(*Connect());
        const ProcessResult undo = Undo(1);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        ExpectSameHostTables(books, CaptureHostTables(*Connect()));
    }
    // A record that cannot even be read as a run: its category is a text.
    std::string unreadable = journal;
    const std::size_t code = unreadable.find("\"code\":", record);
    unreadable.replace(code, unreadable.find(',', code) - code, "\"code\":\"ten\"");
    folder.Write("night.log", unreadable);
    // The check files a page as for any verdict: which record, and why it proves nothing.
    const ProcessResult unread = Check({"--out", Path("unreadable.html")});
    EXPECT_EQ(unread.exitCode, 1) << unread.out << unread.err;
    const qorvat::JsonValue said = ParseJson(unread.out);
    EXPECT_EQ(said["verdict"].text(), "differs");
    EXPECT_EQ(said["run"]["number"].number(), 1);
    EXPECT_EQ(said["run"]["procedure"].text(), "run transfer");
    EXPECT_NE(said["recordUnreadable"].text().find("code"), std::string::npos) << unread.out;
    const std::string page = ReadWholeFile(Path("unreadable.html"));
    EXPECT_NE(page.find("Η ΕΓΓΡΑΦΗ ΤΗΣ ΕΚΤΕΛΕΣΗΣ ΔΕΝ ΔΙΑΒΑΖΕΤΑΙ: η εγγραφή της εκτέλεσης αρ. 1 "), std::string::npos) << page;
    EXPECT_NE(page.find(qorvat::safety::report::Html(said["recordUnreadable"].text())), std::string::npos) << page;
    EXPECT_EQ(page.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos);
    const ProcessResult unreadText = RunQorvat(CheckWords({"--out", Path("unreadable.html")}));
    EXPECT_EQ(unreadText.exitCode, 1);
    EXPECT_NE(unreadText.out.find("run 1: run transfer, "), std::string::npos) << unreadText.out;
    EXPECT_NE(unreadText.out.find("report: " + Path("unreadable.html")), std::string::npos) << unreadText.out;
    const ProcessResult undo = Undo(1);
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    EXPECT_NE(undo.err.find("refused: the record of run 1 cannot be borne out"), std::string::npos) << undo.err;
}

// Rows changed by other work than the run's leave the record's row counts
// off the snapshot's: a document written between the snapshot and the run,
// an item moved by hand after a statement's item change into its category.
// The record's own parts still agree, so it is not blamed; the rows are named
// as rows that changed, with the later work as the possible cause, and the
// undo takes back nothing it cannot tell apart from that work.
TEST_F(SafetyNet, RowsChangedByOtherWorkAreNamedAsSuchAndTheRecordIsNotBlamed) {
    const struct {
        const char* name;
        const char* beforeRun;
        std::vector<std::string> procedure;
        const char* afterRun;
        const char* statement;
        // The record goes without the keys its statement took, as the add-in's
        // does: the check takes the statement's items from the rows.
        bool withoutKeys = false;
    } cases[] = {
        {"a document written between the snapshot and the run",
         "insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, TaxCat) "
         "values (2001, 'ΤΠ-2001', '2026-12-26', 1, 1, 1, 0)",
         kTransfer, nullptr, "update DocHdSal"},
        {"an item moved by hand into the statement's category after it", nullptr,
         {"items", "--select", "select aa from material where aa in (101)", "--new-category", "2"},
         "update material set vatctgr = 2 where aa = 102", "update material", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Path("night.log"));
        ASSERT_NO_FATAL_FAILURE(Snapshot());
        if (c.beforeRun) RunClient(kDatabase, c.beforeRun);
        ASSERT_NO_FATAL_FAILURE(Run(c.procedure));
        if (c.afterRun) RunClient(kDatabase, c.afterRun);
        if (c.withoutKeys) {
            const std::string journal = ReadWholeFile(Path("night.log"));
            const std::string stripped = std::regex_replace(journal, std::regex(R"(,"keys":\[[^\]]*\])"), "");
            ASSERT_NE(stripped, journal) << "the run recorded its keys";
            std::ofstream(Path("night.log"), std::ios::binary | std::ios::trunc) << stripped;
        }
        const ProcessResult check = Check();
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        std::string problems;
        const qorvat::JsonValue report = ParseJson(check.out);
        for (const auto& p : report["problems"].array()) problems += p.text() + "\n";
        EXPECT_EQ(problems.find("disagrees with itself"), std::string::npos) << problems;
        const std::size_t named = problems.find("rows changed since the snapshot: ");
        EXPECT_NE(named, std::string::npos) << problems;
        const std::string line =
            named == std::string::npos ? std::string() : problems.substr(named, problems.find('\n', named) - named);
        EXPECT_NE(line.find(c.statement), std::string::npos) << line;
        EXPECT_NE(line.find("other work than the run's"), std::string::npos) << line;
        const auto books = CaptureHostTables(*Connect());
        const ProcessResult undo = Undo(1);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        // The refusal's reasons go to standard error, beside the outcome on standard output.
        EXPECT_NE(undo.err.find("rows changed since the snapshot"), std::string::npos) << undo.out << undo.err;
        ExpectSameHostTables(books, CaptureHostTables(*Connect()));
    }
}

TEST_F(SafetyNet, TheSnapshotHoldsTheServersChecksumsAndAKeyColumnOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(Snapshot({"--key", "Client=Code"}));
    const qorvat::safety::Snapshot snapshot = qorvat::safety::LoadSnapshot(Path("night.json"));
    const auto server = ChecksumHostTables(*Connect());
    ASSERT_EQ(snapshot.checksums.size(), 9u);
    for (const auto& [table, sum] : snapshot.checksums) {
        std::string lower = table;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool found = false;
        for (const auto& [name, value] : server) {
            std::string serverLower = name;
            for (char& c : serverLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (serverLower == lower) {
                EXPECT_EQ(value, sum) << table;
                found = true;
            }
        }
        EXPECT_TRUE(found) << table;
    }
    EXPECT_EQ(snapshot.Table("Client")->keyColumn, "Code");
    EXPECT_TRUE(snapshot.Table("Client")->rows.Has("Π0001"));
    EXPECT_EQ(snapshot.taxCategories.size(), 12u);

    // A customer moved by hand is named by its code.
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    RunClient(kDatabase, "update Client set TaxCat = 4 where AA = 2");
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_EQ(Named(check), std::vector<std::string>{"Client category Π0002 10->4"});
}

TEST_F(SafetyNet, AKeyStatementFromTheJournalIsNeverRun) {
    // Anyone who can write the journal can append a record; the check takes
    // its items from the rows, and never runs its key statement.
    const auto function = folder.Write("touch.sql",
                                       "SET SESSION sql_mode = '';\nDELIMITER //\n"
                                       "CREATE FUNCTION touch() RETURNS INT MODIFIES SQL DATA BEGIN "
                                       "INSERT INTO IntRate (AA, FromDate, Rate) VALUES (99, '2026-01-01', 1); "
                                       "RETURN 15; END//\nDELIMITER ;\n");
    RunClientScript(kDatabase, function.string());
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    journal::RunRecord record;
    record.time = "2099-01-01T00:00:00.000+00:00";
    record.procedure = "run items";
    record.categories = {{"new", 2, ""}};
    record.keys = "select touch()";
    record.statements = {{"update material set vatctgr =2 where vatctgr=0 and aa in (select touch())", std::nullopt, 0,
                          1, 1, "", {}}};
    record.outcome = journal::Outcome::Committed;
    folder.Write("night.log", journal::FormatRecord(record));
    const ProcessResult check = Check();
    EXPECT_NE(check.exitCode, 0) << "never \"the books hold\" for items chosen by a statement\n" << check.out;
    EXPECT_NE(check.exitCode, 4) << "the statement was not run, so nothing failed\n" << check.err;
    EXPECT_EQ(Column(*Connect(), "select count(*) from IntRate"), std::vector<std::string>{"2"});
}

TEST_F(SafetyNet, BadUsageIsExitTwoBeforeAnythingIsRead) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"check", "--config", config},
             {"check", "--before", Path("none.json"), "--config", config},
             {"check", "--before", Path("night.json"), "--config", config, "--journal", Path("none.log")},
             {"check", "--before", Path("night.json"), "--config", config, "--run", "0"},
             {"check", "--before", Path("night.json"), "--config", config, "--codes", Path("none.csv")},
             {"snapshot", "--config", config},
             {"snapshot", "--config", config, "--out", Path("x.json"), "--key", "Client=Code;drop"},
             {"snapshot", "--config", config, "--out", Path("x.json"), "--key", "Other=AA"},
             {"snapshot", "--config", config, "--out", Path("x.json"), "--key", "DocHdSal=DocNum"},
             {"snapshot", "--config", config, "--out", Path("x.json"), "--key", "material=code"},
             {"snapshot", "--config", config, "--out", Path("x.json"), "--journal", Path("a.log"), "--settings",
              Path("q.ini")}}) {
        const ProcessResult result = RunQorvat(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.at(1) << result.err;
    }
    // A journal that takes no record: the snapshot would have no place among
    // the runs. The line was right, the write fails, before anything is read.
    const ProcessResult noRecord =
        RunQorvat({"snapshot", "--config", config, "--out", Path("x.json"), "--journal", folder.path().string()});
    EXPECT_EQ(noRecord.exitCode, 12) << noRecord.err;
    EXPECT_FALSE(std::filesystem::exists(Path("x.json")));
    // A key column whose values repeat, or that is not there: the read fails and says why.
    const ProcessResult repeated =
        RunQorvat({"snapshot", "--config", config, "--out", Path("x.json"), "--key", "Client=TaxCat"});
    EXPECT_EQ(repeated.exitCode, 4);
    EXPECT_NE(repeated.err.find("TaxCat of Client holds"), std::string::npos) << repeated.err;
    EXPECT_EQ(RunQorvat({"snapshot", "--config", config, "--out", Path("x.json"), "--key", "Supplier=Nothing"}).exitCode, 4);
    EXPECT_FALSE(std::filesystem::exists(Path("x.json")));
    // The report never takes the place of the snapshot or the journal.
    ASSERT_NO_FATAL_FAILURE(Run({"switch"}));
    const std::string snapshotText = ReadWholeFile(Path("night.json"));
    EXPECT_EQ(Check({"--out", Path("night.json")}).exitCode, 2);
    EXPECT_EQ(Check({"--out", Path("./night.log")}).exitCode, 2);
    EXPECT_EQ(ReadWholeFile(Path("night.json")), snapshotText);
    EXPECT_EQ(Check().exitCode, 0);
    const std::string journalText = ReadWholeFile(Path("night.log"));
    EXPECT_EQ(RunQorvat({"snapshot", "--config", config, "--out", Path("night.log")}).exitCode, 2);
    EXPECT_EQ(ReadWholeFile(Path("night.log")), journalText);
    // Not even when asked to replace a file: the journal is no snapshot.
    const ProcessResult overJournal =
        RunQorvat({"snapshot", "--config", config, "--out", Path("night.log"), "--journal", Path("other.log"), "--replace"});
    EXPECT_EQ(overJournal.exitCode, 2);
    EXPECT_NE(overJournal.err.find("is no snapshot"), std::string::npos) << overJournal.err;
    EXPECT_EQ(ReadWholeFile(Path("night.log")), journalText);
    // An earlier snapshot is taken over when asked, a cut one too: it is
    // known by its beginning, not read whole.
    folder.Write("cut.json", snapshotText.substr(0, snapshotText.size() / 2));
    EXPECT_EQ(RunQorvat({"snapshot", "--config", config, "--out", Path("cut.json"), "--journal", Path("other.log"),
                         "--replace"})
                  .exitCode,
              0);
    EXPECT_NE(ReadWholeFile(Path("cut.json")).find("\"sha256\""), std::string::npos);
    EXPECT_EQ(RunQorvat({"snapshot", "--config", config, "--out", Path("night.json"), "--replace"}).exitCode, 0);
    // No committed run after the snapshot.
    folder.Write("night.log", "");
    EXPECT_EQ(Check().exitCode, 2);
}

// Every column of a row is proven, not only its category. A row the run
// moved differs in nothing else, or the run's effect is wrong; a row it did
// not touch that changed is listed as changed since, and the run still holds.
TEST_F(SafetyNet, EveryColumnIsProvenAndEachChangeSaysWhetherItIsTheRuns) {
    struct Case {
        const char* name;
        std::string afterRun;
        int exitCode;
        std::vector<std::string> named;
        bool since;
    };
    const std::vector<Case> cases{
        {"a moved document's VAT", "update DocHdSal set VatValue = 999 where AA = 1002", 1,
         {"DocHdSal column 1002 10->10"}, false},
        {"a moved history row's text", "update HistDocHdSal set Descr = 'x' where AA = 1", 1,
         {"HistDocHdSal column 1 10->10"}, false},
        {"a customer's city", "update Client set City = 'Λάρισα' where AA = 3", 7, {"Client column 3 0->0"}, true},
        {"NULL made an empty text", "update Client set AFM = '' where AA = 7", 7, {"Client column 7 3->3"}, true},
        {"two rows that swapped their contents",
         "update Supplier set Name = case AA when 1 then (select Name from (select Name from Supplier where AA = 2) n) "
         "else (select Name from (select Name from Supplier where AA = 1) n) end where AA in (1, 2)",
         7, {"Supplier column 1 0->0", "Supplier column 2 0->0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Path("night.log"));
        ASSERT_NO_FATAL_FAILURE(Snapshot());
        ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
        RunClient(kDatabase, c.afterRun);
        const ProcessResult check = Check();
        EXPECT_EQ(check.exitCode, c.exitCode) << check.out << check.err;
        EXPECT_EQ(Named(check), c.named);
        const qorvat::JsonValue report = ParseJson(check.out);
        EXPECT_EQ(report["verdict"].text(), c.since ? "holdsWithChangesSince" : "differs");
        for (const auto& table : report["tables"].array())
            for (const auto& d : table["differences"].array()) EXPECT_EQ(std::get<bool>(d["since"].data), c.since);
    }
}

// The undo of the run whose rows changed since only where it did not touch.
TEST_F(SafetyNet, AChangeSinceTheSnapshotIsListedAndLeftAsItIsByTheUndo) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    RunClient(kDatabase, "update Client set City = 'Λάρισα' where AA = 3");
    const ProcessResult text = RunQorvat(CheckWords({"--out", Path("since.html")}));
    EXPECT_EQ(text.exitCode, 7) << text.out << text.err;
    EXPECT_NE(text.out.find("the run's effects hold, but rows changed since the snapshot"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Client: 1 row differs (3: another column than TaxCat differs [changed since the snapshot])"),
              std::string::npos)
        << text.out;
    const ProcessResult undo = Undo(1);
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("changed since the snapshot, not by the run, left as they are: Client 1 (keys 3"),
              std::string::npos)
        << undo.out;
    EXPECT_EQ(Column(*Connect(), "select City from Client where AA = 3"), std::vector<std::string>{"Λάρισα"});
    EXPECT_EQ(Column(*Connect(), "select count(*) from DocHdSal where TaxCat = 10"), std::vector<std::string>{"0"});
}

// Columns a site's triggers change with every write are left out by the
// configuration; the snapshot keeps the list, and the check goes by it.
TEST_F(SafetyNet, ColumnsThatTriggersChangeAreLeftOutAsTheSnapshotSays) {
    RunClient(kDatabase, "alter table DocHdSal add column ChangedAt datetime(6) not null default '2026-01-01' "
                         "on update current_timestamp(6)");
    const std::string plain = config;
    config = folder.Write("trigger.conf", ReadWholeFile(plain) + "leave_out.DocHdSal = changedat\n").string();
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    const qorvat::safety::Snapshot snapshot = qorvat::safety::LoadSnapshot(Path("night.json"));
    EXPECT_EQ(snapshot.Table("DocHdSal")->leftOut, std::vector<std::string>{"changedat"});
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    // The configuration no longer names the column: the snapshot's list holds.
    config = plain;
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const qorvat::JsonValue report = ParseJson(check.out);
    for (const auto& table : report["tables"].array())
        if (table["table"].text() == "DocHdSal") {
            EXPECT_EQ(table["leftOut"].array().at(0).text(), "changedat");
        }

    // Without it, every moved document differs by its time of change.
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
    std::filesystem::remove(Path("night.log"));
    RunClient(kDatabase, "alter table DocHdSal add column ChangedAt datetime(6) not null default '2026-01-01' "
                         "on update current_timestamp(6)");
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    EXPECT_EQ(Check().exitCode, 1);

    folder.Write("bad.conf", ReadWholeFile(plain) + "leave_out.DocHdSal = NoSuchColumn\n");
    EXPECT_EQ(RunQorvat({"snapshot", "--config", Path("bad.conf"), "--out", Path("bad.json")}).exitCode, 4);
}

// What the snapshot cannot prove is refused before any verdict: columns
// changed since, a file edited since qorvat wrote it, an older format, and
// another database than the snapshot's behind the same connection string.
TEST_F(SafetyNet, ASnapshotThatCannotProveTheRunIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run(kTransfer));
    const std::string whole = ReadWholeFile(Path("night.json"));

    // The category of the documents' first range of keys edited in the file.
    std::string edited = whole;
    const std::size_t rows = edited.find("\"rows\":[[", edited.find("{\"table\":\"DocHdSal\""));
    ASSERT_NE(rows, std::string::npos);
    const std::size_t category = edited.find(']', rows) - 1;
    edited[category] = edited[category] == '0' ? '9' : '0';
    folder.Write("night.json", edited);
    ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_NE(check.err.find("does not match its own digest"), std::string::npos) << check.err;
    EXPECT_EQ(Undo(1).exitCode, 2);
    folder.Write("night.json", whole.substr(0, whole.size() - 20));
    EXPECT_EQ(Check().exitCode, 2);

    folder.Write("night.json", whole);
    RunClient(kDatabase, "alter table Client add column Notes varchar(40) null");
    check = Check();
    EXPECT_EQ(check.exitCode, 2) << check.out << check.err;
    EXPECT_NE(check.err.find("Client: its columns changed since the snapshot (now Notes varchar)"), std::string::npos)
        << check.err;
    const ProcessResult refused = Undo(1);
    EXPECT_EQ(refused.exitCode, 2) << refused.out;
    EXPECT_NE(refused.out.find("outcome: refused (nothing was changed)"), std::string::npos) << refused.out;
    RunClient(kDatabase, "alter table Client drop column Notes");
    EXPECT_EQ(Check().exitCode, 0);

    // The connection string names this database; the session works in another.
    // A copy of the same books, so that nothing but the database tells them apart.
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase("qor_other"));
    config = folder.Write("elsewhere.conf", "connection = " + ConfigFor(kDatabase).connection + ";INITSTMT=use qor_other\n")
                 .string();
    check = RunQorvat(CheckWords());
    EXPECT_EQ(check.exitCode, 2) << check.out << check.err;
    EXPECT_NE(check.err.find("the database qor"), std::string::npos) << check.err;
    RunClient("", "drop database qor_other");
}

// A snapshot taken after the run shows it done: never "the books hold", and
// the undo refuses it.
TEST_F(SafetyNet, ASnapshotTakenAfterTheRunShowsItDone) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> procedures{
        {"new rates", kTransfer},
        {"items by key", {"items", "--keys", "101", "--new-category", "2"}},
    };
    for (const auto& [name, procedure] : procedures) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(Path("night.log"));
        ASSERT_NO_FATAL_FAILURE(Run(procedure));
        // Into another journal: the run's journal does not place it, and
        // only the rows can tell.
        ASSERT_NO_FATAL_FAILURE(Snapshot({"--journal", Path("elsewhere.log")}));
        const ProcessResult check = Check({"--run", "1"});
        EXPECT_EQ(check.exitCode, 8) << check.out << check.err;
        EXPECT_EQ(ParseJson(check.out)["verdict"].text(), "snapshotShowsRunDone");
        const ProcessResult undo = Undo(1);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE(undo.err.find("done already"), std::string::npos) << undo.err;
    }
}


// The check names the items it lists by the code and name the books give
// them at the check: an item renamed since by its name of now, one deleted
// since by its key alone, and every text of theirs escaped.
TEST_F(SafetyNet, TheCheckNamesItemsByTheirCodeAndNameAsTheBooksHaveThemNow) {
    ASSERT_NO_FATAL_FAILURE(Snapshot());
    ASSERT_NO_FATAL_FAILURE(Run({"items", "--keys", "1, 101", "--new-category", "2"}));
    const std::string hostile = "Γιαούρτι\x1b[31m <script>\xe2\x80\xae";
    int32_t unused = 0;
    ASSERT_EQ(session->ExecuteSql("update material set name = '" + hostile + "' where aa = 12", Value::null(), unused), 0);
    ASSERT_EQ(session->ExecuteSql("delete from material where aa = 11", Value::null(), unused), 0);

    const ProcessResult check = Check({"--out", Path("items.html")});
    const qorvat::JsonValue report = ParseJson(check.out);
    std::map<std::string, std::string> named;
    for (const auto& item : report["items"].array())
        named[item["key"].text()] = item["code"].isNull() ? "-" : item["code"].text() + " " + item["name"].text();
    EXPECT_EQ(named, (std::map<std::string, std::string>{{"1", "ΟΜ-ΓΑΛ Ομάδα γαλακτοκομικών"},
                                                         {"11", "-"},
                                                         {"12", "ΓΑΛ-002 " + hostile},
                                                         {"101", "ΕΙΔ-101 Καφές ελληνικός 200 γρ."}}))
        << check.out;
    const std::string page = ReadWholeFile(Path("items.html"));
    for (const char* shown : {"<td class=\"key\">101</td><td>ΕΙΔ-101</td><td>Καφές ελληνικός 200 γρ.</td>",
                              "<td class=\"key\">11</td><td>—</td><td>—</td>", "Γιαούρτι\x1b[31m &lt;script&gt;",
                              "όπως τα έχουν τα βιβλία τώρα"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;

    const ProcessResult terminal = RunQorvat(CheckWords({"--out", Path("items.html")}));
    EXPECT_NE(terminal.out.find("11: gone"), std::string::npos) << terminal.out << terminal.err;
    EXPECT_NE(terminal.out.find("12 ΓΑΛ-002 Γιαούρτι\\u001b[31m <script>\\u202e: "), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find('\x1b'), std::string::npos);
}

// The keys go to the server as parameters, a few hundred a statement: a key
// that would be a statement's text if it were spliced in is a key like any.
TEST_F(SafetyNet, ItemNamesAreReadByKeysBoundAsParametersInBatches) {
    const qorvat::safety::KeySet keys{"1", "11", "12", "101", "102", "') or ('1'='1", "9999"};
    const qorvat::safety::ItemNames names = qorvat::safety::ReadItemNames(*session, "aa", keys, 2);
    EXPECT_EQ(names.notRead, "");
    std::vector<std::string> found;
    for (const auto& [key, item] : names.found) found.push_back(key + " " + item.code);
    EXPECT_EQ(found, (std::vector<std::string>{"1 ΟΜ-ΓΑΛ", "11 ΓΑΛ-001", "12 ΓΑΛ-002", "101 ΕΙΔ-101", "102 ΕΙΔ-102"}));
    const qorvat::safety::ItemNames unfit = qorvat::safety::ReadItemNames(*session, "aa; drop", keys);
    EXPECT_TRUE(unfit.found.empty());
    EXPECT_NE(unfit.notRead.find("cannot be named"), std::string::npos);
}

}  // namespace
}  // namespace qor::dbtest
