// The command line of qorvat: what each line asks for, what is bad usage,
// and the connection strings as they are shown and logged.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "base/invocation.h"
#include "base/redaction.h"
#include "cli/command_exit_codes.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "run_journal/journal_command.h"
#include "safety/commands/safety_arguments.h"
#include "undo/undo_request.h"

namespace qor::qorvat {
namespace {

// Only the user's words go into argv, without a program name, so index 0 is already plan, run or
// the procedure. The pointers borrow from words, which outlives the call. An empty list gives a
// count of 0, which is how the row "Nothing" reaches the parser.
Invocation Parse(const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

// One command line that must be accepted, with its own expectations. check looks just at the
// fields its row is about, so a row does not pin the rest of the Invocation. name becomes part of
// the test's name: GoogleTest wants it unique within the suite and made of letters, digits and
// underscores.
struct AcceptedCase {
    std::string name;
    std::vector<std::string> words;
    std::function<void(const Invocation&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AcceptedCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedLines : public ::testing::TestWithParam<AcceptedCase> {};

// A UsageError thrown here is not caught: GoogleTest reports it as a failure of the row, so a
// refused line cannot pass for an accepted one.
TEST_P(AcceptedLines, AskForWhatTheySay) { GetParam().check(Parse(GetParam().words)); }

INSTANTIATE_TEST_SUITE_P(
    Qorvat, AcceptedLines,
    ::testing::Values(
        AcceptedCase{"SwitchDefaultsAreTheRestorePresets",
                     {"plan", "switch", "--connect", "DSN=x"},
                     [](const Invocation& i) {
                         EXPECT_EQ(i.mode, Mode::Plan);
                         EXPECT_EQ(i.procedure, Procedure::Switch);
                         // The line names none of the four codes, so these values are what the
                         // parser fills in by itself: 5, 0, 0 and 10.
                         EXPECT_EQ(i.switchInput.newCat, 5);
                         EXPECT_EQ(i.switchInput.toNewCat, 0);
                         EXPECT_EQ(i.switchInput.oldCat, 0);
                         EXPECT_EQ(i.switchInput.toOldCat, 10);
                         EXPECT_FALSE(i.offline);
                     }},
        AcceptedCase{"SwitchCodesEitherSpelling",
                     {"run", "switch", "--new-cat=6", "--to-new-cat", "1", "--old-cat", "-1", "--to-old-cat=11",
                      "--config", "c.conf"},
                     [](const Invocation& i) {
                         EXPECT_EQ(i.mode, Mode::Run);
                         // The row mixes "--new-cat=6" with "--to-new-cat 1", so both spellings
                         // must lead to the same fields. The word after --old-cat begins with a
                         // dash and must still be taken as its value, not as another option.
                         EXPECT_EQ(i.switchInput.newCat, 6);
                         EXPECT_EQ(i.switchInput.toNewCat, 1);
                         EXPECT_EQ(i.switchInput.oldCat, -1);  // refused later, as the engine refuses it
                         EXPECT_EQ(i.switchInput.toOldCat, 11);
                         EXPECT_EQ(i.configPath, "c.conf");
                     }},
        AcceptedCase{"TransferRatesWithGaps",
                     {"plan", "--offline", "--dialect", "sqlserver", "transfer", "--normal-rates", "24,,6",
                      "--reduced-rates", "9", "--reduced-old", "1", "--reduced-to", "11"},
                     [](const Invocation& i) {
                         EXPECT_TRUE(i.offline);
                         EXPECT_EQ(i.dialect, Dialect::SqlServer);
                         // A rate's place in the list matters, so a gap keeps its slot: "24,,6"
                         // leaves the middle text empty instead of moving 6 up. A shorter list is
                         // filled with empty texts at its end, as "9" shows.
                         const std::array<std::string, 3> normal{"24", "", "6"}, reduced{"9", "", ""};
                         EXPECT_EQ(i.transfer.normal.rateTexts, normal);
                         EXPECT_EQ(i.transfer.reduced.rateTexts, reduced);
                         // No old-rate option was given for the normal rates, so their oldRates
                         // stays unset, while the reduced side holds the 11 from --reduced-to. The
                         // two groups do not share the setting.
                         EXPECT_FALSE(i.transfer.normal.oldRates);
                         EXPECT_EQ(i.transfer.reduced.oldRates, 11);
                     }},
        AcceptedCase{"TransferRatesWithAPointAndBlanks",
                     {"plan", "--offline", "transfer", "--normal-rates", " 23.5 , ,6", "--reduced-rates", ".5,-1"},
                     [](const Invocation& i) {
                         // The sign and the size are the rate boxes' to judge, once the list is read.
                         const std::array<std::string, 3> normal{"23.5", "", "6"}, reduced{".5", "-1", ""};
                         // Blanks around an entry are dropped, and an entry of blanks alone counts
                         // as a gap: " 23.5 , ,6" becomes "23.5", "" and "6". The rates stay text,
                         // so ".5" is not rewritten as "0.5".
                         EXPECT_EQ(i.transfer.normal.rateTexts, normal);
                         EXPECT_EQ(i.transfer.reduced.rateTexts, reduced);
                     }},
        AcceptedCase{"JournalAsTheOtherCommandsNameIt",
                     {"run", "switch", "--connect", "DSN=x", "--journal", "night.log"},
                     [](const Invocation& i) { EXPECT_EQ(LogFilePath(i), "night.log"); }},
        AcceptedCase{"ItemsBySelect",
                     {"run", "items", "--select", "select aa from material where aa>100", "--new-category", "3",
                      "--connect", "DSN=x", "--log", "night.log"},
                     [](const Invocation& i) {
                         // The statement is kept word for word. keysAreSelect is what tells it
                         // from a plain list of keys, since both forms travel in keyList.
                         EXPECT_EQ(i.items.keyList, "select aa from material where aa>100");
                         EXPECT_TRUE(i.items.keysAreSelect);
                         EXPECT_EQ(i.items.newCategory, 3);
                         EXPECT_EQ(LogFilePath(i), "night.log");
                     }},
        AcceptedCase{"KeysWithBlanks",
                     {"plan", "items", "--keys", " 11 , 12,-3,\t4 ", "--new-category", "3", "--connect", "DSN=x"},
                     [](const Invocation& i) {
                         // The list is checked but not tidied: its blanks and the tab are still
                         // there afterwards, so code that uses keyList has to cope with them. A
                         // negative key such as -3 is a whole number too.
                         EXPECT_EQ(i.items.keyList, " 11 , 12,-3,\t4 ");
                         EXPECT_FALSE(i.items.keysAreSelect);
                     }},
        AcceptedCase{"SelectInAnyCase",
                     {"plan", "items", "--select", "  SELECT aa from material", "--new-category", "3", "--connect",
                      "DSN=x"},
                     [](const Invocation& i) { EXPECT_TRUE(i.items.keysAreSelect); }},
        AcceptedCase{"DatabaseKindOffline", {"plan", "--offline", "switch", "--database-kind", "0"},
                     [](const Invocation& i) { EXPECT_EQ(i.databaseKind, 0); }},
        AcceptedCase{"LogBesideTheSettingsFile",
                     {"run", "transfer", "--settings", "company/QorERPSwitchTAXCategory.ini", "--connect", "DSN=x"},
                     [](const Invocation& i) { EXPECT_EQ(LogFilePath(i), "company/QorERPSwitchTAXCategory.log"); }},
        AcceptedCase{"LogInTheCurrentFolder", {"run", "switch", "--connect", "DSN=x"},
                     [](const Invocation& i) { EXPECT_EQ(LogFilePath(i), "QorERPSwitchTAXCategory.log"); }},
        AcceptedCase{"YesAnywhereInARun", {"run", "switch", "--connect", "DSN=x", "--yes"},
                     [](const Invocation& i) { EXPECT_TRUE(i.yes); }},
        AcceptedCase{"NoYesNoConsent", {"run", "switch", "--connect", "DSN=x"},
                     [](const Invocation& i) { EXPECT_FALSE(i.yes); }},
        AcceptedCase{"PlanWithLog", {"plan", "switch", "--connect", "DSN=x", "--log", "a.log"},
                     [](const Invocation& i) { EXPECT_EQ(LogFilePath(i), "a.log"); }},
        AcceptedCase{"HelpNeedsNothingElse", {"transfer", "--help"},
                     [](const Invocation& i) {
                         // With --help the line needs neither plan or run nor a database. The
                         // procedure is still recorded, so the help can be about transfer, and
                         // mode stays empty; code that handles help must not read mode as if it
                         // were set.
                         EXPECT_TRUE(i.help);
                         EXPECT_EQ(i.procedure, Procedure::Transfer);
                         EXPECT_FALSE(i.mode);
                     }}),
    [](const auto& info) { return info.param.name; });

// A line that must be refused. said is a fragment that the message has to contain, so the wording
// around it can change without touching the row, while the part that helps the user is held fast.
struct UsageCase {
    std::string name;
    std::vector<std::string> words;
    std::string said;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

// The row passes only if Parse throws a UsageError whose text holds the fragment. An exception of
// another type is not caught here and fails the test as well.
TEST_P(BadUsage, IsRefusedWithAReason) {
    try {
        Parse(GetParam().words);
        // Reached only when Parse returned normally. The failure has to be recorded here, as
        // otherwise a line that was wrongly accepted would end the test without a single check.
        ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
        // The whole message is printed on a mismatch, because a bare comparison with npos would
        // not show which reason was given instead.
        EXPECT_NE(std::string(e.what()).find(GetParam().said), std::string::npos) << e.what();
    }
}

// Many online rows carry "--connect x" merely to satisfy the need for a database, so that the
// refusal comes from the fault the row is named for. The codes are bounded by a signed 16-bit
// number: 40000 is a whole number, but lies above 32767, so it gets the same message as "five".
// The fragments also tell apart rules that lie close together, such as an option given twice and a
// journal given under two names.
INSTANTIATE_TEST_SUITE_P(
    Qorvat, BadUsage,
    ::testing::Values(
        UsageCase{"Nothing", {}, "plan or run"},
        UsageCase{"NoProcedure", {"plan", "--connect", "DSN=x"}, "switch, transfer or items"},
        UsageCase{"NoDatabase", {"run", "switch"}, "--connect or --config"},
        UsageCase{"UnknownOption", {"plan", "switch", "--connect", "x", "--force"}, "unknown option --force"},
        UsageCase{"OptionOfAnotherProcedure", {"plan", "switch", "--connect", "x", "--normal-rates", "24"},
                  "does not belong to switch"},
        UsageCase{"MissingValue", {"plan", "switch", "--connect"}, "--connect needs a value"},
        UsageCase{"CodeNotANumber", {"plan", "switch", "--connect", "x", "--new-cat", "five"}, "whole number"},
        UsageCase{"CodeBeyond16Bits", {"plan", "switch", "--connect", "x", "--new-cat", "40000"}, "whole number"},
        UsageCase{"CodeWithTrailingText", {"plan", "switch", "--connect", "x", "--old-cat", "1x"}, "whole number"},
        UsageCase{"FourRates", {"plan", "--offline", "transfer", "--normal-rates", "1,2,3,4"}, "at most three"},
        // A list is read whole, never up to its first bad character as a rate box reads.
        UsageCase{"RatesPartedBySemicolons", {"plan", "--offline", "transfer", "--normal-rates", "23;13;6"},
                  "--normal-rates takes up to three numbers separated by commas, with '.' as the decimal point "
                  "(\"24,13,6\", \"24,,6\", \"23.5\"), not \"23;13;6\""},
        UsageCase{"RateWithAnExponent", {"plan", "--offline", "transfer", "--reduced-rates", "1e1"}, "not \"1e1\""},
        UsageCase{"RateWithTrailingLetters", {"plan", "--offline", "transfer", "--normal-rates", "23a,13"},
                  "not \"23a,13\""},
        UsageCase{"RateWithTwoPoints", {"plan", "--offline", "transfer", "--normal-rates", "23.5.1"}, "not \"23.5.1\""},
        UsageCase{"RateOfASignAlone", {"plan", "--offline", "transfer", "--normal-rates", "-,13"}, "not \"-,13\""},
        UsageCase{"RateWithABlankInside", {"plan", "--offline", "transfer", "--normal-rates", "2 3"}, "not \"2 3\""},
        UsageCase{"OptionTwice", {"plan", "switch", "--connect", "x", "--new-cat", "1", "--new-cat", "2"}, "twice"},
        UsageCase{"OfflineRun", {"run", "--offline", "switch"}, "plan only"},
        // A plan asks nothing; a yes given twice is a line written in haste.
        UsageCase{"YesForAPlan", {"plan", "--yes", "switch", "--connect", "x"}, "--yes is for run"},
        UsageCase{"YesTwice", {"run", "--yes", "switch", "--connect", "x", "--yes"}, "--yes is given twice"},
        UsageCase{"OfflineWithDatabase", {"plan", "--offline", "switch", "--connect", "x"}, "without a database"},
        UsageCase{"DialectOnline", {"plan", "switch", "--connect", "x", "--dialect", "oracle"}, "--offline"},
        UsageCase{"UnknownDialect", {"plan", "--offline", "switch", "--dialect", "db2"}, "oracle or sqlserver"},
        UsageCase{"OfflinePlanWithLog", {"plan", "--offline", "switch", "--log", "a.log"}, "records nothing"},
        UsageCase{"OfflinePlanWithJournal", {"plan", "--offline", "switch", "--journal", "a.log"}, "records nothing"},
        // --log is another name of --journal: the two give one journal.
        UsageCase{"JournalByBothNames", {"run", "switch", "--connect", "x", "--journal", "a.log", "--log", "b.log"},
                  "give the journal once"},
        UsageCase{"EmptyJournal", {"run", "switch", "--connect", "x", "--journal", ""}, "--journal needs a file"},
        // An empty word is a script's unset variable, not the journal in the current folder.
        UsageCase{"EmptyLog", {"run", "switch", "--connect", "x", "--log", ""}, "--log needs a file"},
        UsageCase{"EmptyLogAfterEquals", {"run", "switch", "--connect", "x", "--log="}, "--log needs a file"},
        UsageCase{"EmptySettings", {"plan", "--offline", "transfer", "--settings", ""}, "--settings needs a file"},
        UsageCase{"ItemsWithoutKeys", {"plan", "items", "--connect", "x", "--new-category", "1"}, "--keys, --item-codes or --select"},
        UsageCase{"ItemsBothForms",
                  {"plan", "items", "--connect", "x", "--keys", "1", "--select", "select aa from material"}, "once"},
        UsageCase{"ItemsWithoutNewCategory", {"plan", "items", "--connect", "x", "--keys", "1"}, "--new-category"},
        UsageCase{"ItemsOfflineWithoutCurrent", {"plan", "--offline", "items", "--keys", "1", "--new-category", "2"},
                  "--current-category"},
        UsageCase{"ItemsOnlineWithCurrent",
                  {"plan", "items", "--connect", "x", "--keys", "1", "--new-category", "2", "--current-category", "1"},
                  "read from the items"},
        // Anything but whole numbers would be pasted into the item statements.
        UsageCase{"KeysWidenedBySql", {"plan", "items", "--connect", "x", "--keys", "1) or (1=1", "--new-category", "2"},
                  "--keys takes whole numbers separated by commas, not \"1) or (1=1\""},
        UsageCase{"KeysAsAStatement",
                  {"plan", "items", "--connect", "x", "--keys", "select aa from material", "--new-category", "2"},
                  "a statement goes with --select"},
        UsageCase{"KeysWithAnEmptyEntry", {"plan", "items", "--connect", "x", "--keys", "1,,2", "--new-category", "2"},
                  "--keys takes whole numbers"},
        UsageCase{"KeysEndingInAComma", {"plan", "items", "--connect", "x", "--keys", "12,", "--new-category", "2"},
                  "--keys takes whole numbers"},
        UsageCase{"KeysOnlyBlanks", {"plan", "items", "--connect", "x", "--keys", "  ", "--new-category", "2"},
                  "--keys takes whole numbers"},
        UsageCase{"KeysWithAFraction", {"plan", "items", "--connect", "x", "--keys", "1.5", "--new-category", "2"},
                  "--keys takes whole numbers"},
        UsageCase{"KeysWithASemicolon", {"plan", "items", "--connect", "x", "--keys", "1;delete from material",
                                         "--new-category", "2"},
                  "--keys takes whole numbers"},
        UsageCase{"SelectThatIsNoStatement",
                  {"plan", "items", "--connect", "x", "--select", "1) or (1=1", "--new-category", "2"},
                  "--select takes a statement that begins with select"},
        UsageCase{"DialectAndDatabaseKind",
                  {"plan", "--offline", "switch", "--dialect", "oracle", "--database-kind", "30"},
                  "--dialect or --database-kind, not both"},
        UsageCase{"TwoProcedures", {"plan", "switch", "transfer", "--connect", "x"}, "unexpected word \"transfer\""},
        UsageCase{"ModeAfterProcedure", {"switch", "run", "--connect", "x"}, "unexpected word \"run\""}),
    [](const auto& info) { return info.param.name; });

// One connection string with both results expected from it: shown is the text left once the
// password entries are gone, and passwords holds their values in the order they stand in the
// string.
struct StripCase {
    std::string name;
    std::string connection;
    std::string shown;
    std::vector<std::string> passwords;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class PasswordStripping : public ::testing::TestWithParam<StripCase> {};

// Both functions read the same input, so a row fails if they disagree on what counts as a
// password. A value that is stripped from view but not listed could not be handed to
// RedactPasswords as a known secret.
TEST_P(PasswordStripping, LeavesEverythingElse) {
    EXPECT_EQ(StripPasswords(GetParam().connection), GetParam().shown);
    EXPECT_EQ(PasswordsIn(GetParam().connection), GetParam().passwords);
}

// An entry leaves together with one separator, so "DSN=erp;UID=sa;PWD=hunter2" ends at "sa"
// without a dangling semicolon, while a semicolon that already closed the string stays. Inside
// braces a semicolon is part of the value and "}}" stands for one brace, so {a;b}};c} is the
// password a;b};c. An empty password is stripped but not listed. Keys are compared whole and
// without regard to case, hence OLDPWD and PWDX stay.
INSTANTIATE_TEST_SUITE_P(
    Qorvat, PasswordStripping,
    ::testing::Values(
        StripCase{"NoPassword", "DRIVER={MariaDB Unicode};SOCKET=/tmp/s;UID=root", "DRIVER={MariaDB Unicode};SOCKET=/tmp/s;UID=root", {}},
        StripCase{"InTheMiddle", "DSN=erp;PWD=hunter2;UID=sa", "DSN=erp;UID=sa", {"hunter2"}},
        StripCase{"AtTheEnd", "DSN=erp;UID=sa;PWD=hunter2", "DSN=erp;UID=sa", {"hunter2"}},
        StripCase{"AtTheEndWithSemicolon", "DSN=erp;UID=sa;PWD=hunter2;", "DSN=erp;UID=sa;", {"hunter2"}},
        StripCase{"First", "PWD=hunter2;DSN=erp", "DSN=erp", {"hunter2"}},
        StripCase{"AnyCase", "DSN=erp;pwd=a1;Password=b2;UID=sa", "DSN=erp;UID=sa", {"a1", "b2"}},
        StripCase{"BlanksAroundTheKey", "DSN=erp; Pwd = a1 ;UID=sa", "DSN=erp;UID=sa", {"a1"}},
        StripCase{"BracedWithSemicolon", "DSN=erp;PWD={a;b}};c};UID=sa", "DSN=erp;UID=sa", {"a;b};c"}},
        StripCase{"EmptyValue", "DSN=erp;PWD=;UID=sa", "DSN=erp;UID=sa", {}},
        StripCase{"OtherKeysEndingInPwd", "DSN=erp;OLDPWD=x;PWDX=y", "DSN=erp;OLDPWD=x;PWDX=y", {}},
        StripCase{"PasswordInsideABracedValue", "DRIVER={PWD=x};UID=sa", "DRIVER={PWD=x};UID=sa", {}},
        StripCase{"Empty", "", "", {}}),
    [](const auto& info) { return info.param.name; });

TEST(QorvatRedaction, ReplacesEveryKnownSecretAsAWholeWord) {
    // The list begins with an empty secret, which must be passed over: an empty text is found at
    // every position. Brackets and commas end a word, so "(pw1)," becomes "(***),".
    EXPECT_EQ(RedactPasswords("login pw1 failed (pw1), s3 too", {"", "pw1", "s3"}), "login *** failed (***), *** too");
    EXPECT_EQ(RedactPasswords("nothing here", {"pw1"}), "nothing here");
}

// A journal record names the database, never the connection string around it.
TEST(QorvatRedaction, TheDataSourceLeavesTheConnectionStringBehind) {
    // A DSN is enough to name the database. The strings after it have none: there the server and
    // the database are joined as "db1/erp", or the database stands alone when no server is given.
    // Keys are read without regard to case, as "database=erp" shows, and a string with none of
    // these keys gives an empty name, not its user.
    EXPECT_EQ(DataSourceOf("DSN=erp;UID=admin;PWD=secret"), "erp");
    EXPECT_EQ(DataSourceOf("DRIVER={MariaDB Unicode};SERVER=db1;DATABASE=erp;UID=admin;PWD={a;b}"), "db1/erp");
    EXPECT_EQ(DataSourceOf("DRIVER=/x/libmaodbc.so;SOCKET=/tmp/s.sock;database=erp;UID=root"), "erp");
    EXPECT_EQ(DataSourceOf("UID=admin;PWD=secret"), "");
}

// Here secrets are the passwords known beforehand. Rows that leave the list empty check what is
// recognised from the text alone, by its password key.
struct RedactionCase {
    std::string name;
    std::string text;
    std::vector<std::string> secrets;
    std::string written;
};

void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.name; }

class PasswordRedaction : public ::testing::TestWithParam<RedactionCase> {};

// The whole output is compared, so hiding too much fails just as hiding too little does.
TEST_P(PasswordRedaction, HidesThePasswordAndNothingElse) {
    EXPECT_EQ(RedactPasswords(GetParam().text, GetParam().secrets), GetParam().written);
}

// Two mechanisms meet in these rows. A value after a password key is hidden up to its semicolon,
// its closing brace or quote, or the end of the line, and an unclosed brace does not run on into
// the next line. A value found that way is not searched for elsewhere, so with PWD=rows the later
// "rows 5" stays. Secrets from the list are replaced as whole words only: "a" leaves "plan" alone,
// Greek letters count as part of a word, and "Qv-s3cret.pwd" survives because a letter follows the
// match.
INSTANTIATE_TEST_SUITE_P(
    Qorvat, PasswordRedaction,
    ::testing::Values(
        // A quote does not end a bare value: a password may hold one.
        RedactionCase{"StrayConnectionString", "unexpected word \"DSN=erp;uid=sa;pWd=hunter2\"", {},
                      "unexpected word \"DSN=erp;uid=sa;pWd=***"},
        RedactionCase{"PasswordKeyWithBlanks", "DSN=erp;Password = a b;UID=sa", {}, "DSN=erp;Password = ***;UID=sa"},
        RedactionCase{"BracedValue", "DSN=erp;PWD={a;b}};c};UID=sa", {}, "DSN=erp;PWD=***;UID=sa"},
        RedactionCase{"BracedValueNeverClosed", "DSN=erp;PWD={a;b\nnext line", {}, "DSN=erp;PWD=***\nnext line"},
        RedactionCase{"ValueEndsAtTheLine", "database: PWD=abc\noutcome: committed", {},
                      "database: PWD=***\noutcome: committed"},
        RedactionCase{"AQuoteDoesNotEndAValue", "connection 'DSN=x;PWD=ab'c' refused\nnext", {},
                      "connection 'DSN=x;PWD=***\nnext"},
        RedactionCase{"QuotedValue", "connection DSN=x;PWD='ab''c' refused", {}, "connection DSN=x;PWD=*** refused"},
        RedactionCase{"OtherKeysKept", "OLDPWD=x;PWDX=y;MYPASSWORD=z;PWD", {}, "OLDPWD=x;PWDX=y;MYPASSWORD=z;PWD"},
        RedactionCase{"ShortPassword", "qorvat plan switch\ndatabase: DSN=erp;PWD=a", {},
                      "qorvat plan switch\ndatabase: DSN=erp;PWD=***"},
        RedactionCase{"CommonWordPassword", "rows per table:\nDSN=erp;PWD=rows;UID=sa\nrows 5", {},
                      "rows per table:\nDSN=erp;PWD=***;UID=sa\nrows 5"},
        RedactionCase{"ShortSecretInsideWords", "qorvat plan: nothing was changed", {"a"},
                      "qorvat plan: nothing was changed"},
        RedactionCase{"SecretBesideGreekLetters", "ΦΠΑpw: pw", {"pw"}, "ΦΠΑpw: ***"},
        RedactionCase{"SecretWithPunctuation", "denied ('Qv-s3cret.pw') Qv-s3cret.pwd", {"Qv-s3cret.pw"},
                      "denied ('***') Qv-s3cret.pwd"}),
    [](const auto& info) { return info.param.name; });

// The top-level help lists every option; what it says is not for --offline
// the line refuses with --offline.
TEST(QorvatHelp, TheTopLevelListsEveryOption) {
    // An Invocation with neither mode nor procedure set is what asks for the top-level help.
    const std::string help = HelpText(Invocation{});
    for (const char* option : {"--connect", "--config", "--database-kind", "--settings", "--log", "--offline",
                               "--dialect", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(QorvatHelp, OptionsItKeepsFromOfflineAreRefusedOffline) {
    const std::string help = HelpText(Invocation{});
    // The heading, with its line end, ties this test to the layout of the help. The options are
    // read from the lines right below it, so a change to the heading has to be made in both
    // places.
    const std::string heading = "(not with --offline):\n";
    const std::size_t section = help.find(heading);
    ASSERT_NE(section, std::string::npos) << help;
    std::vector<std::string> options;
    std::istringstream lines(help.substr(section + heading.size()));
    // The section ends at its first empty line. Options listed after that line belong to other
    // groups and must not be collected.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        const std::size_t dash = line.find_first_not_of(' ');
        // Only lines whose first text is "--" name an option; the others, such as a wrapped
        // description, are passed over. The name runs to the next blank, so "  --log FILE" gives
        // "--log". With no blank after it, substr simply stops at the end of the line.
        if (line.compare(dash, 2, "--") == 0) options.push_back(line.substr(dash, line.find(' ', dash) - dash));
    }
    // Without this check a section that yields no options would let the loop below run zero times
    // and the test pass.
    ASSERT_FALSE(options.empty()) << help;
    // The "1" stands in as the option's value, so that an option which takes one is not refused
    // merely for lacking it.
    for (const std::string& option : options)
        EXPECT_THROW(Parse({"plan", "--offline", "switch", option, "1"}), UsageError) << option;
}

}  // namespace
}  // namespace qor::qorvat

namespace qor::qorvat {
namespace {

// The words of a shell line: blanks part them, quotes group them.
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the text of the word, because a quoted empty word is still a word: --log ""
    // has to give two words, and a test for an empty text would drop the second.
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        // Inside quotes, blanks and the other kind of quote are ordinary characters; only the
        // character that opened the quote closes it. A backslash has no special meaning here.
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            // A quote may also open in the middle of a word and does not end it, so --keys="1, 2"
            // becomes the single word --keys=1, 2.
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it out. A quote left open does not raise an
    // error: what was gathered up to the end of the line becomes the last word.
    if (inWord) words.push_back(word);
    return words;
}

// The placeholders the documentation writes, each with a value of its kind.
std::string Filled(const std::string& word) {
    // The values must pass the parser's own checks, not just look right: N has to be a whole
    // number and "H,L,S" a list of at most three rates. A new placeholder in the documentation or
    // the usage needs an entry here, or it reaches the parser as it is written.
    static const std::map<std::string, std::string> placeholders{
        {"N", "3"}, {"FILE", "night.log"}, {"PROCEDURE", "switch"}, {"SNAP.json", "before.json"},
        {"REPORT.html", "report.html"}, {"PAGE.html", "page.html"}, {"STRING", "DSN=erp"},
        {"H,L,S", "24,13,6"},           {"TABLE=COLUMN", "Client=Code"}};
    // Only a whole word is replaced, so the brackets and bars around a placeholder must be gone
    // before this is called. Other words come back unchanged.
    const auto found = placeholders.find(word);
    return found == placeholders.end() ? word : found->second;
}

// A synopsis as every line it stands for: "a|b" gives each, "[...]" with and without.
std::vector<std::vector<std::string>> Expanded(const std::vector<std::string>& words, bool withOptional) {
    // Begins with one empty line, not with none: each round extends the lines there are, so an
    // empty list would stay empty.
    std::vector<std::vector<std::string>> lines{{}};
    // Counts the brackets open so far and is carried from word to word, since a group such as
    // "[--log FILE]" opens in one word and closes in a later one.
    int depth = 0;
    for (std::string word : words) {
        int opened = 0;
        while (!word.empty() && word.front() == '[') word.erase(0, 1), ++opened;
        depth += opened;
        int closed = 0;
        while (!word.empty() && word.back() == ']') word.pop_back(), ++closed;
        // Taken after the opening brackets are added but before the closing ones are subtracted,
        // so the last word of a group, "FILE]", still counts as inside it.
        const bool optional = depth > 0;
        depth -= closed;
        // The word is skipped only after depth has been brought up to date; leaving earlier would
        // lose its brackets and misjudge the words that follow. All groups are kept or dropped
        // together, so a synopsis with several optional groups is not tried in every mixture.
        if (optional && !withOptional) continue;
        std::vector<std::string> choices;
        // "plan|run" is split into two choices. A word that also holds an equals sign is kept
        // whole, bars included.
        if (word.find('|') != std::string::npos && word.find('=') == std::string::npos) {
            for (std::size_t start = 0;;) {
                const std::size_t bar = word.find('|', start);
                // For the last choice bar is npos; the length is then far too large and substr
                // cuts it at the end of the word. "a|b" gives "a" with start 0, then "b" with
                // start 2.
                choices.push_back(word.substr(start, bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        } else {
            choices.push_back(word);
        }
        // Each line so far is paired with each choice, so the count multiplies: "plan|run"
        // followed by "switch|transfer" gives two lines, then four. A word without choices just
        // lengthens the lines.
        std::vector<std::vector<std::string>> next;
        for (const auto& line : lines)
            for (const std::string& choice : choices) {
                next.push_back(line);
                // Filled after the split, so that a placeholder standing as one of several choices
                // is recognised too.
                next.back().push_back(Filled(choice));
            }
        lines = std::move(next);
    }
    return lines;
}

// where is the file and line number for a failure message; for a command continued over several
// lines it is the number of the last one. text begins with the word qorvat.
struct DocumentedLine {
    std::string where;
    std::string text;
};

// Every qorvat line of a Markdown file: those of its code blocks (a line
// that ends in '\' goes on, a '#' begins a comment) and its inline code.
std::vector<DocumentedLine> QorvatLinesOf(const std::string& file) {
    // The path is built from the source folder given by the build, so the test does not depend on
    // the folder it is run from. A file that cannot be opened yields no lines instead of an error.
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/" + file);
    std::vector<DocumentedLine> lines;
    bool inBlock = false;
    std::string pending;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string where = file + ":" + std::to_string(number);
        const std::size_t first = line.find_first_not_of(' ');
        // Only the first three characters after the indentation are compared, so a fence may be
        // indented and may carry a language name. The fence line itself is not read as a command.
        if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
            inBlock = !inBlock;
            continue;
        }
        if (inBlock) {
            // The comment goes first, then the blanks at the end, and only then is the backslash
            // looked for; in another order a blank or a comment after it would hide that the line
            // goes on. A '#' without a blank before it, as inside a word, is kept.
            if (const std::size_t comment = line.find(" #"); comment != std::string::npos) line.erase(comment);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            const bool goesOn = !line.empty() && line.back() == '\\';
            if (goesOn) line.pop_back();
            // The pieces are joined as they stand. The blank before the removed backslash, or the
            // indentation of the next line, keeps the words apart.
            pending += line;
            if (goesOn) continue;
            const std::size_t start = pending.find_first_not_of(' ');
            // The blank belongs to the comparison, so a longer program name that begins with
            // qorvat does not match. Output and other commands in the block fail it and are
            // dropped.
            if (start != std::string::npos && pending.compare(start, 7, "qorvat ") == 0)
                lines.push_back({where, pending.substr(start)});
            // Cleared for lines that were not kept as well, or their text would run into the next
            // command.
            pending.clear();
            continue;
        }
        // Backticks are paired from left to right within one line, and the search resumes after
        // the closing one, so the text between two spans is not taken for code. A backtick without
        // a partner ends the line's search.
        for (std::size_t open = line.find('`'); open != std::string::npos;) {
            const std::size_t close = line.find('`', open + 1);
            if (close == std::string::npos) break;
            const std::string code = line.substr(open + 1, close - open - 1);
            if (code.rfind("qorvat ", 0) == 0 || code == "qorvat") lines.push_back({where, code});
            open = line.find('`', close + 1);
        }
    }
    return lines;
}

// A span that only names a command ("qorvat check", "qorvat run undo") is its
// name in a sentence, not a line to run; the command must still be one.
bool OnlyNamesACommand(const std::vector<std::string>& words, std::string& unknown) {
    // A word outside this set, such as an option or a file name, makes the text a command line to
    // be parsed, and the function returns false. A new command word belongs here and its full name
    // in the list below.
    static const std::set<std::string> commandWords{"plan", "run", "undo", "journal", "snapshot", "check",
                                                    "switch", "transfer", "items", "plan|run"};
    for (const std::string& word : words)
        if (word != "qorvat" && !commandWords.count(word)) return false;
    static const std::set<std::string> commands{
        "qorvat", "qorvat plan", "qorvat run", "qorvat plan|run", "qorvat journal", "qorvat snapshot", "qorvat check",
        "qorvat plan undo", "qorvat run undo", "qorvat plan|run undo", "qorvat plan switch", "qorvat run switch",
        "qorvat plan transfer", "qorvat run transfer", "qorvat plan items", "qorvat run items"};
    std::string name;
    for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
    // Known words can still form a name that is no command: "qorvat run check" passes the word
    // test but is not in the list. unknown is written only in that case, so the caller must hand
    // in an empty string. The return value stays true, as the text is still only a name.
    if (!commands.count(name)) unknown = name;
    return true;
}

TEST(QorvatDocumentation, EveryCommandLineOfTheReadmeAndTheGuideParses) {
    std::size_t lines = 0;
    for (const char* file : {"README.md", "docs/guide-el.md"}) {
        for (const DocumentedLine& line : QorvatLinesOf(file)) {
            const std::vector<std::string> words = ShellWords(line.text);
            std::string unknown;
            // A bare name is checked against the known commands and goes no further. Parsing it
            // would fail for want of a procedure or a database, though the sentence around it is
            // right.
            if (OnlyNamesACommand(words, unknown)) {
                EXPECT_EQ(unknown, "") << line.where << ": no such command";
                continue;
            }
            // Counts only the lines that go on to the parser, so names in running text cannot make
            // up for command lines that were not found.
            ++lines;
            for (const bool withOptional : {true, false}) {
                for (const std::vector<std::string>& expanded : Expanded(words, withOptional)) {
                    std::vector<const char*> argv;
                    // Starts at 1 because the first word is qorvat itself, and the parser expects
                    // the arguments without the program name.
                    for (std::size_t i = 1; i < expanded.size(); ++i) argv.push_back(expanded[i].c_str());
                    try {
                        ParseCommandLine(static_cast<int>(argv.size()), argv.data());
                    } catch (const UsageError& failure) {
                        // The failure is recorded without leaving the loops, so one run reports
                        // the bad lines of both files, each with its place and the parser's
                        // reason.
                        ADD_FAILURE() << line.where << ": " << line.text << "\n  " << failure.what();
                    }
                }
            }
        }
    }
    // The files were found and read: each has command lines.
    EXPECT_GT(lines, 0u);
}

// The exit codes a help's "exit codes:" paragraph names, up to its first blank line.
std::set<int> ListedExitCodes(const std::string& help) {
    // A help text without the heading gives an empty set, which cannot equal the codes expected by
    // the test below, because that test also demands that those are not empty.
    std::set<int> codes;
    const std::size_t start = help.find("exit codes:");
    if (start == std::string::npos) return codes;
    const std::size_t end = help.find("\n\n", start);
    const std::string paragraph = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Neighbouring digits are read as one number, so "0, 2 and 10" gives 0, 2 and 10, not 1 and 0.
    // Any number in the paragraph is taken for an exit code, so its wording must not hold others.
    for (std::size_t at = 0; at < paragraph.size();) {
        // The cast is needed because isdigit is undefined for negative values, which the bytes of
        // non-ASCII text become where char is signed.
        if (!std::isdigit(static_cast<unsigned char>(paragraph[at]))) {
            ++at;
            continue;
        }
        std::size_t next = at;
        while (next < paragraph.size() && std::isdigit(static_cast<unsigned char>(paragraph[next]))) ++next;
        codes.insert(std::stoi(paragraph.substr(at, next - at)));
        at = next;
    }
    return codes;
}

TEST(QorvatHelp, EachCommandListsEveryExitCodeItCanGive) {
    Invocation plan;
    plan.mode = Mode::Plan;
    Invocation run;
    run.mode = Mode::Run;
    // Planning and running an undo share one help text, so it has to name the codes of both; the
    // two sets are merged before the comparison.
    std::set<int> undo = ExitCodesOf("plan undo");
    for (const int code : ExitCodesOf("run undo")) undo.insert(code);
    struct Case {
        const char* command;
        std::string help;
        std::set<int> codes;
    };
    // The expected codes come from the functions that hold them for each command, not from numbers
    // written here. A code added there fails this test until the matching help names it.
    const std::vector<Case> cases{
        {"qorvat", HelpText(Invocation{}), EveryExitCode()},
        {"plan", HelpText(plan), ExitCodesOf("plan")},
        {"run", HelpText(run), ExitCodesOf("run")},
        {"journal", JournalHelpText(), ExitCodesOf("journal")},
        {"snapshot", safety::SnapshotHelpText(), ExitCodesOf("snapshot")},
        {"check", safety::CheckHelpText(), ExitCodesOf("check")},
        {"plan|run undo", undo::UndoHelpText(), undo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Two empty sets would be equal, so a command without any codes has to be caught before
        // the comparison.
        EXPECT_FALSE(c.codes.empty());
        // Equality works in both directions: a code the help leaves out fails, and so does one it
        // lists although the command is not said to give it.
        EXPECT_EQ(ListedExitCodes(c.help), c.codes) << c.help;
    }
}

// What the usage suggests for help is a line that each command takes.
TEST(QorvatHelp, EveryHelpLineOfTheUsageParses) {
    std::istringstream usage(UsageText());
    std::size_t helpLines = 0;
    for (std::string line; std::getline(usage, line);) {
        if (line.find("--help") == std::string::npos) continue;
        ++helpLines;
        // Whatever stands before the command, such as a label or indentation, is cut off, so that
        // the first word is qorvat and can be skipped below. A help line that lacks the name would
        // make substr throw and the test fail.
        const std::size_t start = line.find("qorvat");
        for (const bool withOptional : {true, false}) {
            for (const std::vector<std::string>& expanded : Expanded(ShellWords(line.substr(start)), withOptional)) {
                std::vector<const char*> argv;
                for (std::size_t i = 1; i < expanded.size(); ++i) argv.push_back(expanded[i].c_str());
                // The expanded words joined again for the failure message, since the usage line
                // alone would not tell which of its choices was refused.
                std::string shown;
                for (const std::string& word : expanded) shown += word + " ";
                // An exception of any type fails here, and the loop still goes on to the remaining
                // lines.
                EXPECT_NO_THROW(ParseCommandLine(static_cast<int>(argv.size()), argv.data())) << shown;
            }
        }
    }
    // Guards against a usage text that no longer mentions --help, in which case the loop would
    // have checked nothing.
    EXPECT_GT(helpLines, 0u);
}

}  // namespace
}  // namespace qor::qorvat
