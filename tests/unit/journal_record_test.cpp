/*
 * Checks the text that a run's record becomes, first the escaping of a single string and then the
 * whole line of JSON. FullRecord builds a plain record that later tests change, and FormatRecord's
 * line goes through ParseJson so that values can be compared field by field. Two rules meet here:
 * texts from outside lose their passwords, while statements and keys stay as they were sent. A
 * table of awkward texts feeds both a test per text and a last check by a strict reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "journal/password_scrub.h"
#include "journal/record_format.h"
#include "json/json_value.h"
#include "support/strict_journal.h"
#include "support/temp_folder.h"

namespace qor::journal {
namespace {

using qorvat::ParseJson;

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores; text is a std::string so that it can carry a NUL.
struct Escape {
    const char* name;
    std::string text;
    std::string json;
};

class JsonEscaping : public ::testing::TestWithParam<Escape> {};

TEST_P(JsonEscaping, WritesTheTextAsAJsonString) {
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
    // Whatever was escaped reads back as the text itself (a replaced byte aside).
    if (GetParam().json.find("\xEF\xBF\xBD") == std::string::npos) {
        EXPECT_EQ(ParseJson(GetParam().json).text(), GetParam().text);
    }
}

// Each byte that is no valid UTF-8 gets its own replacement: in "NoUtf8" \xff and \xc3 give two,
// "(" and "y" stay, and the unfinished \xe2\x82 gives two more. The length 3 given for "Nul" keeps
// the bytes after the NUL, which a plain literal would lose.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonEscaping,
    ::testing::Values(
        Escape{"Greek", "Η μετατροπή ολοκληρώθηκε επιτυχώς", "\"Η μετατροπή ολοκληρώθηκε επιτυχώς\""},
        Escape{"QuoteAndBackslash", "C:\\Addin\\\"a\"", "\"C:\\\\Addin\\\\\\\"a\\\"\""},
        Escape{"LineBreaks", "Προσοχή.\r\nΝα;\n", "\"Προσοχή.\\r\\nΝα;\\n\""},
        Escape{"TabAndOtherControls", std::string("a\tb\x01" "c\x1f\x7f", 7), "\"a\\tb\\u0001c\\u001f\\u007f\""},
        Escape{"Nul", std::string("a\0b", 3), "\"a\\u0000b\""},
        Escape{"NoUtf8", "x\xff\xc3(y\xe2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD(y\xEF\xBF\xBD\xEF\xBF\xBD\""},
        Escape{"Surrogate", "\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        // The escaping alone changes no word: the scrubbing is the record's, before it.
        Escape{"PasswordLeftToTheRecord", "PWD=abc\"", "\"PWD=abc\\\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The statements cover both forms of each optional: the first has no rate but status 0, the second
// rate 24 and status 1205, the third no status but 7 rows and an error. The last category's empty
// text and code -1 serve the null and negative checks below.
RunRecord FullRecord() {
    RunRecord r;
    r.time = "2025-03-01T22:14:05.120+02:00";
    r.user = "admin";
    r.computer = "ERP-SRV";
    r.sessionLevel = 503;
    r.procedure = "NewVATApply";
    r.categories = {{"normalInUse", 0, "Κανονική"}, {"normalOldRatesTo", 10, "Παλαιοί \"κανονικού\""}, {"x", -1, ""}};
    r.rates = {{"normal", {24, 13, 6.5}}, {"reduced", {0, 0, 0}}};
    r.statements = {{"insert into InvVat(VATCtgr, VATVal, TaxCat) select VATCtgr, VatVal, 10 from InvVat where TaxCat=0",
                     std::nullopt, 0, 3, std::nullopt, "", {}},
                    {"Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=0", 24.0, 1205, 12, std::nullopt, "", {}},
                    {"update DocHdPur set TaxCat = 10 where TaxCat = 0", std::nullopt, std::nullopt, 40, 7,
                     "the connection broke", {}}};
    r.outcome = Outcome::RolledBack;
    r.status = 1205;
    r.detail = " Προβλημα στην ενημέρωση του πίνακα InvVat για την φορολογική κατηγορία κανονική.";
    r.messages = {"Προσοχή.\r\nΝα ξεκινήσει η εκτέλεση;", r.detail + " (1205)"};
    return r;
}

TEST(JournalRecord, IsOneLineOfJsonWithEveryFieldInItsOrder) {
    const std::string line = FormatRecord(FullRecord());
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // The first line break in the whole line must be the closing pair, which holds only if the
    // \r\n inside the first message is written as an escape.
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2);

    const qorvat::JsonValue record = ParseJson(line);
    // The order is compared too, and fields without a value keep their key: target was not set,
    // yet it is listed and reads null.
    EXPECT_EQ(record.keys, (std::vector<std::string>{"time", "user", "computer", "program", "version", "sessionLevel",
                                                     "procedure", "target", "inputs", "statements", "outcome", "status",
                                                     "detail", "messages", "missed", "passedOver", "divertedFrom"}));
    EXPECT_EQ(record["program"].text(), "QorERPSwitchTAXCategory.dll");
    EXPECT_EQ(record["version"].text(), "2.8.0.0");
    EXPECT_EQ(record["sessionLevel"].number(), 503);
    EXPECT_TRUE(record["target"].isNull());
    EXPECT_EQ(record["outcome"].text(), "rolled back");
    EXPECT_EQ(record["status"].number(), 1205);

    const qorvat::JsonValue& inputs = record["inputs"];
    EXPECT_EQ(inputs.keys, (std::vector<std::string>{"categories", "rates", "keys", "keyStatement", "undoes"}));
    EXPECT_EQ(inputs["categories"].array().at(1)["text"].text(), "Παλαιοί \"κανονικού\"");
    EXPECT_EQ(inputs["categories"].array().at(2)["code"].number(), -1);
    EXPECT_TRUE(inputs["categories"].array().at(2)["text"].isNull());
    EXPECT_EQ(inputs["rates"]["normal"].array().at(2).number(), 6.5);
    EXPECT_TRUE(inputs["keys"].isNull());
    EXPECT_TRUE(inputs["undoes"].isNull());

    const auto& statements = record["statements"].array();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].keys, (std::vector<std::string>{"sql", "rate", "status", "ms", "rows", "error"}));
    EXPECT_TRUE(statements[0]["rate"].isNull());
    EXPECT_EQ(statements[1]["rate"].number(), 24);
    EXPECT_EQ(statements[1]["status"].number(), 1205);
    EXPECT_EQ(statements[1]["ms"].number(), 12);
    EXPECT_TRUE(statements[2]["status"].isNull());
    EXPECT_EQ(statements[2]["rows"].number(), 7);
    EXPECT_EQ(statements[2]["error"].text(), "the connection broke");
    EXPECT_EQ(record["messages"].array().at(0).text(), "Προσοχή.\r\nΝα ξεκινήσει η εκτέλεση;");
}

TEST(JournalRecord, AnUndoNamesTheRunItTookBack) {
    RunRecord r = FullRecord();
    r.procedure = "run undo";
    r.undoes = UndoneRun{3, "2026-12-25T22:14:05.120+02:00", "NewVATApply \"x\""};
    // Taken by value because the parsed tree is a temporary that is gone after this line.
    const qorvat::JsonValue undoes = ParseJson(FormatRecord(r))["inputs"]["undoes"];
    EXPECT_EQ(undoes.keys, (std::vector<std::string>{"run", "time", "procedure"}));
    EXPECT_EQ(undoes["run"].number(), 3);
    EXPECT_EQ(undoes["time"].text(), "2026-12-25T22:14:05.120+02:00");
    EXPECT_EQ(undoes["procedure"].text(), "NewVATApply \"x\"");
}

TEST(JournalRecord, NoPasswordReachesItFromTextsFromOutside) {
    // Texts that came from the host or its driver may echo a connection string back.
    const std::string connection = "DRIVER={MariaDB Unicode};SERVER=db;UID=admin;PWD=s3cr3t;PASSWORD={x;y}";
    RunRecord r = FullRecord();
    // The text goes into five fields that outside wording can reach: target, category text,
    // statement error, detail and message. The braced password holds a semicolon, so cutting at
    // the next ";" would not be enough.
    r.target = connection;
    r.categories.push_back({"new", 2, connection});
    r.statements.back().error = connection;
    r.outcome = Outcome::Interrupted;
    r.detail = connection;
    r.messages.push_back(connection);
    const std::string line = FormatRecord(r);
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_EQ(line.find("x;y"), std::string::npos) << line;
    EXPECT_NE(line.find("UID=admin;PWD=***;PASSWORD=***"), std::string::npos) << line;
    // Only the fields of the record: none is a password or a connection.
    for (const std::string& key : ParseJson(line).keys) {
        EXPECT_EQ(key.find("assword"), std::string::npos);
        EXPECT_EQ(key.find("onnection"), std::string::npos);
    }
}

TEST(JournalRecord, TheStatementsAndTheKeysAreWrittenAsTheyWereSent) {
    // The journal is laid beside the server's own log, and a later check
    // reads the keys back from it.
    const std::string keys = "select aa from material where name = 'PWD=abc\"' or note = 'password={x'";
    RunRecord r = FullRecord();
    r.keys = keys;
    r.keyStatement = keys;
    // The key texts look like passwords, one before a quote and one with a brace left open;
    // scrubbing them would alter the SQL, and the keys read back would no longer be those that
    // were used.
    r.statements.front().sql = "update material set vatctgr = 2 where aa in (" + keys + ")";
    const qorvat::JsonValue record = ParseJson(FormatRecord(r));
    EXPECT_EQ(record["inputs"]["keys"].text(), keys);
    EXPECT_EQ(record["inputs"]["keyStatement"].text(), keys);
    EXPECT_EQ(record["statements"].array().front()["sql"].text(), r.statements.front().sql);
}

struct HostileText {
    const char* name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise a failure
// would show the raw bytes of the struct.
void PrintTo(const HostileText& c, std::ostream* os) { *os << c.name; }

// What a database, a driver or a user can put into a text, byte by byte.
const std::vector<HostileText>& HostileTextTable() {
    static const std::vector<HostileText> texts{
        {"PasswordBeforeAQuote", "select aa from material where name = 'PWD=abc\"' "},
        {"PasswordBeforeABackslash", "PWD=abc\\"},
        {"QuotedPasswordWithBackslashes", "Password=\"a\\\"b\\\\\";x"},
        {"BracedPasswordNeverClosed", "pwd={\"\\u0041\\"},
        {"EscapesAsText", "\\u0000 \\ud800 \\\" \\n"},
        {"EveryControlCharacter", [] {
             std::string t;
             // Appended one at a time so that the NUL at c = 0 is kept; with \x7f the text has 33
             // characters.
             for (int c = 0; c < 0x20; ++c) t += static_cast<char>(c);
             return t + "\x7f";
         }()},
        {"TerminalEscapes", "\x1b[2J\x1b]0;title\x07 \xc2\x9b" "31m"},
        {"NoUtf8", "\xff\xfe x\xc3( \xc0\xaf \xe2\x82 \xf4\x90\x80\x80 \xf8\x88\x80\x80\x80"},
        {"EncodedSurrogates", "\xed\xa0\x80\xed\xbf\xbf"},
        {"LineSeparators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xe2\x80\xae"},
        {"GreekAndTypographicQuotes", "Σφάλμα “PWD=μυστικό” «PASSWORD='x''y'»"},
        {"NaNAsText", "NaN Infinity -Infinity"},
        {"Nul", std::string("a\0PWD=\0b", 8)},
    };
    return texts;
}

// Judged by what JsonString puts out: a replacement character means a byte was broken. A table
// text must therefore not hold that character itself, or its read-back checks would be skipped.
bool IsUtf8(const std::string& text) {
    return JsonString(text).find("\xEF\xBF\xBD") == std::string::npos;
}

// The text goes into outside fields and sent fields alike. The rates add numbers that JSON cannot
// write, NaN and infinity, and ones at the edge of a double, such as -0.0 and 5e-324.
RunRecord HostileRecord(const std::string& text) {
    RunRecord r = FullRecord();
    r.user = r.computer = r.target = r.detail = text;
    r.categories.push_back({"new", 2, text});
    r.keys = r.keyStatement = text;
    r.rates.push_back({"other", {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 1e308, 5e-324}});
    r.statements.push_back({text, std::nan(""), 0, 0, 0, text, {}});
    r.messages.push_back(text);
    return r;
}

class HostileTexts : public ::testing::TestWithParam<HostileText> {};

TEST_P(HostileTexts, ReadBackAsSentWhereTheyAreNoOutsideText) {
    const std::string& text = GetParam().text;
    const qorvat::JsonValue record = ParseJson(FormatRecord(HostileRecord(text)));
    // For broken UTF-8 the original cannot be read back, so only the parsing and the null rate are
    // checked. Otherwise keys and SQL must match exactly, and detail and messages must match what
    // ScrubPasswords makes of the text.
    if (IsUtf8(text)) {
        EXPECT_EQ(record["inputs"]["keys"].text(), text);
        EXPECT_EQ(record["statements"].array().back()["sql"].text(), text);
        EXPECT_EQ(record["detail"].text(), ScrubPasswords(text));
        EXPECT_EQ(record["messages"].array().back().text(), ScrubPasswords(text));
    }
    EXPECT_TRUE(record["statements"].array().back()["rate"].isNull());
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileTexts, ::testing::ValuesIn(HostileTextTable()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JournalRecord, EveryHostileRecordPassesAStrictReader) {
    std::string journal;
    for (const HostileText& t : HostileTextTable()) journal += FormatRecord(HostileRecord(t.text));
    // A record with nothing set must pass as well. FormatRecord ends each record with a line
    // break, so the joined text is one record per line.
    journal += FormatRecord(RunRecord{});
    const qor::testing::TempFolder folder;
    const auto path = folder.Write("hostile.log", journal);
    EXPECT_EQ(qor::testing::StrictJournalFaults({path}), "");
}

}  // namespace
}  // namespace qor::journal
