// qorvat against what a hostile or an unlucky site hands it: texts that look
// like passwords in the statements and in the driver's Greek messages, a
// configuration that names no database, a password that needs braces, and
// folders that are not there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "qorvat_process_support.h"
#include "support/strict_journal.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

class QorvatHostile : public FreshDatabase {
protected:
    std::string Connection() const { return ConfigFor(kDatabase).connection; }
    qor::testing::TempFolder folder;
};

// The update of one item fails in a trigger whose message is Greek and
// carries a password form that ends in a quote.
void ArmGreekFailureOnItem11(const std::string& database, const qor::testing::TempFolder& folder) {
    // DELIMITER is a command of the command-line client, not of the server, which is why the
    // trigger goes through a script file and not over the connection. The server stores the
    // sql_mode in force when a trigger is created and uses it whenever the trigger fires, so the
    // script sets the mode first. Only a row with aa 11 raises the signal; an update of item 12
    // alone would pass.
    const auto script = folder.Write("hostile_trigger.sql",
                                     "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION';\n"
                                     "DELIMITER //\n"
                                     "CREATE TRIGGER material_hostile BEFORE UPDATE ON material FOR EACH ROW\n"
                                     "BEGIN\n"
                                     "  IF OLD.aa = 11 THEN\n"
                                     "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Σφάλμα ενημέρωσης: PWD=abc\" τέλος; ο πίνακας material';\n"
                                     "  END IF;\n"
                                     "END//\n"
                                     "DELIMITER ;\n");
    RunClientScript(database, script.string());
}

// Both calls hit the trigger: the plan finds item 11 through a select, the run gets it by key, and
// each ends with exit code 4 and one record in the shared log. The plan too sends its update to
// the server, or the trigger could not fail it. Two rules meet here: what was sent is journalled
// unchanged, down to the select's trailing space, while the server's message has its password form
// hidden.
TEST_F(QorvatHostile, TextsThatLookLikePasswordsLeaveValidRecordsAndTheStatementsAsSent) {
    ArmGreekFailureOnItem11(kDatabase, folder);
    const std::string log = (folder.path() / "hostile.log").string();
    const std::string select = "select aa from material where aa = 11 or name = 'PWD=abc\"' ";
    const ProcessResult plan =
        RunQorvat({"plan", "items", "--connect", Connection(), "--select", select, "--new-category", "3", "--log", log});
    EXPECT_EQ(plan.exitCode, 4) << plan.out << plan.err;
    const ProcessResult run = RunQorvat(
        {"run", "items", "--connect", Connection(), "--keys", "11, 12", "--new-category", "3", "--log", log});
    EXPECT_EQ(run.exitCode, 4) << run.out << run.err;

    EXPECT_EQ(qor::testing::StrictJournalFaults({log}), "") << ReadWholeFile(log);
    const auto records = JournalRecords(log);
    ASSERT_EQ(records.size(), 2u) << ReadWholeFile(log);
    // The statement and the keys as they were sent.
    EXPECT_EQ(records[0]["inputs"]["keys"].text(), select);
    const JsonValue& failed = records[0]["statements"].array().back();
    EXPECT_NE(failed["sql"].text().find(select), std::string::npos) << failed["sql"].text();
    // 1644 is the server's error number for a SIGNAL that nothing handles, so the failure is the
    // trigger's and not some other error of the update.
    EXPECT_EQ(failed["status"].number(), 1644);
    for (const JsonValue& record : records) {
        const std::string error = record["statements"].array().back()["error"].text();
        // The driver's Greek text, whole, cut at its end, its password form hidden.
        const std::string end = "Σφάλμα ενημέρωσης: PWD=***; ο πίνακας material";
        // Both sizes are in bytes, two for each Greek letter. If error were the shorter one, the
        // subtraction below would wrap round and substr would throw, so the test stops here first.
        // In the expected end the mask has taken everything from the equals sign to the semicolon:
        // abc, the quote and the word after it.
        ASSERT_GE(error.size(), end.size()) << error;
        EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
        EXPECT_EQ(error.find('\0'), std::string::npos) << error;
        EXPECT_EQ(error.find("abc"), std::string::npos) << error;
    }
    // The one-character string is built by count because a literal "\0" would convert to an empty
    // string, which find reports at position 0.
    EXPECT_EQ(run.out.find(std::string(1, '\0')), std::string::npos);
}

// The host's category names and the words of a statement that carry terminal
// controls reach neither the terminal nor a redirected output raw. (The
// server's own messages escape a control themselves: "\001B".)
TEST_F(QorvatHostile, ControlsInTheHostsNamesAndTheStatementsAreEscaped) {
    const auto config = folder.Write(
        "standin.conf", "connection = " + Connection() +
                            "\nvaluelist.TradePerson.TaxCat = Κανονικό\x1b[2J,Μειωμένο\xe2\x80\xae,Γ,Δ,Ε,Ζ,Η,Θ,Ι,Κ,"
                            "Παλαιοί\xc2\x9b\x07,Λ\nvaluelist.SKMaterial.VATCtgr = Κανονικός,Μειωμένος\x1b[1A,Υπερ\n");
    const std::string log = (folder.path() / "controls.log").string();
    const std::string select = "select aa from material where aa = 11 or name = '\x1b]0;owned\x07'";
    const std::vector<std::vector<std::string>> lines{
        {"transfer", "--normal-rates", "25", "--normal-to", "10"},
        {"items", "--select", select, "--new-category", "2"},
    };
    for (const char* mode : {"plan", "run"}) {
        for (const std::vector<std::string>& procedure : lines) {
            std::vector<std::string> line{mode};
            line.insert(line.end(), procedure.begin(), procedure.end());
            line.insert(line.end(), {"--config", config.string(), "--log", log});
            const ProcessResult run = RunQorvat(line);
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            const std::string shown = run.out + run.err;
            for (const std::string raw : {"\x1b", "\x07", "\xc2\x9b", "\xe2\x80\xae"})
                EXPECT_EQ(shown.find(raw), std::string::npos) << shown;
            if (procedure[0] == "transfer") {
                EXPECT_NE(shown.find("0 Κανονικό\\u001b[2J"), std::string::npos) << shown;
                EXPECT_NE(shown.find("10 Παλαιοί\\u009b\\u0007"), std::string::npos) << shown;
            } else {
                EXPECT_NE(shown.find("1 Μειωμένος\\u001b[1A"), std::string::npos) << shown;
                EXPECT_NE(shown.find("name = '\\u001b]0;owned\\u0007'"), std::string::npos) << shown;
            }
        }
    }
    // The journal keeps the texts whole, in JSON's own escaping.
    const auto records = RunRecords(log);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["inputs"]["categories"].array().at(0)["text"].text(), "Κανονικό\x1b[2J");
    EXPECT_EQ(records[1]["inputs"]["keys"].text(), select);
}

// Before any connection the configuration's lists are those the host will
// give: a run refused there, or one whose connection fails, names its
// categories as a run does, escaped, with its exit code as before. An
// offline plan has no list anywhere, and says so once.
TEST_F(QorvatHostile, CategoriesAreNamedBeforeTheConnectionOrSaidToBeUnnamed) {
    // The data source does not exist, so a call that gets as far as connecting ends with exit code
    // 5, and one refused earlier shows it by a 3.
    const auto config = folder.Write("nowhere.conf",
                                     "connection = DSN=qor-no-such-source\nvaluelist.TradePerson.TaxCat = "
                                     "Κανονικό\x1b[2J,Μειωμένο,Γ,Δ,Ε,Ζ,Η,Θ,Ι,Κ,Παλαιοί\xe2\x80\xae,Λ\n");
    const std::string log = (folder.path() / "before.log").string();
    struct Case {
        const char* name;
        std::vector<std::string> line;
        int exitCode;
        std::string inputs;
    };
    // The first case asks to copy category 0 onto itself. Only the first rate is given, so the
    // line shows 25 and two empty places, "25,,".
    const std::vector<Case> cases{
        {"refused by the engine", {"run", "transfer", "--normal-rates", "25", "--normal-to", "0"}, 3,
         "inputs: normal 0 Κανονικό\\u001b[2J -> 0 Κανονικό\\u001b[2J, rates 25,,; reduced not run (no rate)\n"},
        {"refused restore", {"run", "switch", "--to-old-cat", "0"}, 3, "old-cat 0 Κανονικό\\u001b[2J"},
        {"no connection", {"run", "transfer", "--normal-rates", "25", "--normal-to", "10"}, 5,
         "inputs: normal 0 Κανονικό\\u001b[2J -> 10 Παλαιοί\\u202e, rates 25,,; reduced not run (no rate)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> line = c.line;
        line.insert(line.end(), {"--config", config.string(), "--log", log});
        const ProcessResult run = RunQorvat(line);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.inputs), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out.find("names not read"), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << c.name;
    }
    const auto records = JournalRecords(log);
    // Each case leaves a record, though none of them reached a database. The usage errors with
    // exit code 2 further down differ: they leave no journal at all.
    ASSERT_EQ(records.size(), cases.size());
    EXPECT_EQ(records[0]["inputs"]["categories"].array().at(0)["text"].text(), "Κανονικό\x1b[2J");

    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"plan", "--offline", "transfer", "--normal-rates", "25", "--normal-to", "10"},
          std::vector<std::string>{"plan", "--offline", "items", "--keys", "11", "--current-category", "1",
                                   "--new-category", "2"}}) {
        const ProcessResult plan = RunQorvat(line);
        EXPECT_EQ(plan.exitCode, 0) << plan.out << plan.err;
        // said is the place of the space before the bracket, so said + 3 is one past the n of
        // "names". The first mention cannot match again from there, and a hit means it was said
        // twice.
        const std::size_t said = plan.out.find(" (names not read: no connection)\n");
        EXPECT_NE(said, std::string::npos) << plan.out;
        EXPECT_EQ(plan.out.find("names not read", said + 3), std::string::npos) << plan.out;
        EXPECT_EQ(plan.out.find("Κανονικ"), std::string::npos) << plan.out;
    }
}

struct NoConnectionCase {
    std::string name;
    std::string config;  // the file's text; "/" for a folder in its place
    std::string said;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it a failing case is shown as the raw bytes of the struct.
void PrintTo(const NoConnectionCase& c, std::ostream* os) { *os << c.name; }

class QorvatNoConnection : public QorvatHostile, public ::testing::WithParamInterface<NoConnectionCase> {};

// Refused before any connection is tried: exit 2, no record, no journal.
TEST_P(QorvatNoConnection, IsAUsageErrorBeforeAnythingIsTried) {
    std::filesystem::path config = folder.path() / "standin.conf";
    if (GetParam().config == "/") std::filesystem::create_directory(config);
    else config = folder.Write("standin.conf", GetParam().config);
    const std::string log = (folder.path() / "none.log").string();
    // RunQorvat adds --yes. Without it the run would also end with exit code 2, for lack of a yes,
    // and the code would prove nothing about the configuration.
    const ProcessResult run = RunQorvat({"run", "switch", "--config", config.string(), "--log", log});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
    // The file by its full path, whatever is wrong with it.
    EXPECT_NE(run.err.find("the configuration " + config.string()), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(log)) << ReadWholeFile(log);
}

// A value of blanks counts as no connection, and a line without an equals sign is reported with
// its number. The case names become part of the test names, so they keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Configs, QorvatNoConnection,
    ::testing::Values(NoConnectionCase{"AFolder", "/", "is a folder"},
                      NoConnectionCase{"AnEmptyFile", "", "gives no connection"},
                      NoConnectionCase{"NoConnectionLine", "# the night's database\npassword = x\nsession_level = 503\n",
                                       "gives no connection"},
                      NoConnectionCase{"ABlankConnection", "connection =   \n", "gives no connection"},
                      NoConnectionCase{"ALineWithoutEquals", "connection\n",
                                       "standin.conf cannot be read: stand-in configuration, line 1: no '='"}),
    [](const auto& info) { return info.param.name; });

TEST_F(QorvatHostile, APasswordWithASemicolonAndABraceConnects) {
    const std::string password = "p;w}d{x}";
    const std::string bare = ConnectionOfPasswordUser(kDatabase, password);
    const auto config = folder.Write("standin.conf", "connection = " + bare + "\npassword = " + password + "\n");
    const std::string log = (folder.path() / "braces.log").string();
    // Braced by hand on the command line, then braced by the program from the configuration's line.
    const ProcessResult viaLine = RunQorvat({"plan", "switch", "--connect", bare + ";PWD={p;w}}d{x}}}", "--log", log});
    EXPECT_EQ(viaLine.exitCode, 0) << viaLine.out << viaLine.err;
    const ProcessResult viaConfig = RunQorvat({"run", "switch", "--config", config.string(), "--log", log});
    EXPECT_EQ(viaConfig.exitCode, 0) << viaConfig.out << viaConfig.err;
    const std::string journal = ReadWholeFile(log);
    ASSERT_EQ(RunRecords(log).size(), 2u) << journal;
    for (const std::string& text : {viaConfig.out, viaConfig.err, viaLine.out, viaLine.err, journal}) {
        EXPECT_EQ(text.find("p;w"), std::string::npos) << text;
        EXPECT_EQ(text.find("d{x"), std::string::npos) << text;
    }
}

struct MissingFolderCase {
    std::string name;
    std::vector<std::string> arguments;  // "@": the connection; "MISSING": a file in a folder that is not there
    int exitCode;  // 2 for a file to read; 12 for the journal, a write that cannot be done
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) { *os << c.name; }

class QorvatMissingFolder : public QorvatHostile, public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(QorvatMissingFolder, IsRefusedAndNoFolderIsMade) {
    const std::filesystem::path missing = folder.path() / "not-there";
    std::vector<std::string> arguments;
    for (const std::string& a : GetParam().arguments)
        arguments.push_back(a == "@" ? Connection() : a == "MISSING" ? (missing / "deeper" / "file").string() : a);
    const auto before = DumpHostTables(*session);
    const ProcessResult result = RunQorvat(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    EXPECT_NE(result.err.find("does not exist"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(DumpHostTables(*Connect()), before);
}

// A file given by a relative name is named by its full path: where the
// program looked, whatever folder the administrator stood in.
TEST_F(QorvatHostile, AMissingFolderIsNamedByItsFullPath) {
    const std::string current =
        (std::filesystem::temp_directory_path() / ("qorvat-test-" + std::to_string(::getpid()) + ".cwd")).string();
    struct Case {
        const char* option;
        int exitCode;
        std::string named;
    };
    for (const Case& c : {Case{"--log", 12,
                               "the journal " + current + "/nowhere/x.file cannot be written: its folder " + current +
                                   "/nowhere does not exist"},
                          Case{"--settings", 2, current + "/nowhere/x.file does not exist"}}) {
        const ProcessResult result = RunQorvat({"run", "switch", "--connect", Connection(), c.option, "nowhere/x.file"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.option << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, QorvatMissingFolder,
    ::testing::Values(
        MissingFolderCase{"SwitchSettings", {"run", "switch", "--connect", "@", "--settings", "MISSING"}, 2},
        MissingFolderCase{"SwitchLog", {"run", "switch", "--connect", "@", "--log", "MISSING"}, 12},
        MissingFolderCase{"ItemsSettings", {"run", "items", "--connect", "@", "--keys", "11", "--new-category", "3",
                                            "--settings", "MISSING"}, 2},
        MissingFolderCase{"ItemsLog", {"plan", "items", "--connect", "@", "--keys", "11", "--new-category", "3",
                                       "--log", "MISSING"}, 12},
        MissingFolderCase{"TransferLog", {"run", "transfer", "--connect", "@", "--normal-rates", "25", "--normal-to",
                                          "10", "--log", "MISSING"}, 12},
        MissingFolderCase{"OfflineSettings", {"plan", "--offline", "switch", "--settings", "MISSING"}, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
