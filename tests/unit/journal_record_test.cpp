#include <gtest/gtest.h>

#include "journal/record_format.h"
#include "json_value.h"

namespace qor::journal {
namespace {

using companion::ParseJson;

struct Escape {
    const char* name;
    std::string text;
    std::string json;
};

class JsonEscaping : public ::testing::TestWithParam<Escape> {};

TEST_P(JsonEscaping, WritesTheTextAsAJsonString) {
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
    // Whatever was escaped reads back as the text itself (a replaced byte aside).
    if (GetParam().json.find("\xEF\xBF\xBD") == std::string::npos && GetParam().json.find("***") == std::string::npos) {
        EXPECT_EQ(ParseJson(GetParam().json).text(), GetParam().text);
    }
}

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
        Escape{"Password", "[MariaDB] DSN=erp;UID=admin;PWD=s3cr3t;SERVER=db", "\"[MariaDB] DSN=erp;UID=admin;PWD=***;SERVER=db\""},
        Escape{"BracedPassword", "Password={a;b}}c};Uid=x", "\"Password=***;Uid=x\""},
        Escape{"PasswordAtTheEnd", "uid=x pwd=s3cr3t", "\"uid=x pwd=***\""},
        Escape{"NotAPasswordKey", "update t set mypwd=1", "\"update t set mypwd=1\""}),
    [](const auto& info) { return std::string(info.param.name); });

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
                     std::nullopt, 0, 3, std::nullopt, ""},
                    {"Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=0", 24.0, 1205, 12, std::nullopt, ""},
                    {"update DocHdPur set TaxCat = 10 where TaxCat = 0", std::nullopt, std::nullopt, 40, 7,
                     "the connection broke"}};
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
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2);

    const companion::JsonValue record = ParseJson(line);
    EXPECT_EQ(record.keys, (std::vector<std::string>{"time", "user", "computer", "program", "version", "sessionLevel",
                                                     "procedure", "target", "inputs", "statements", "outcome", "status",
                                                     "detail", "messages"}));
    EXPECT_EQ(record["program"].text(), "QorERPSwitchTAXCategory.dll");
    EXPECT_EQ(record["version"].text(), "2.8.0.0");
    EXPECT_EQ(record["sessionLevel"].number(), 503);
    EXPECT_TRUE(record["target"].isNull());
    EXPECT_EQ(record["outcome"].text(), "rolled back");
    EXPECT_EQ(record["status"].number(), 1205);

    const companion::JsonValue& inputs = record["inputs"];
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
    const companion::JsonValue undoes = ParseJson(FormatRecord(r))["inputs"]["undoes"];
    EXPECT_EQ(undoes.keys, (std::vector<std::string>{"run", "time", "procedure"}));
    EXPECT_EQ(undoes["run"].number(), 3);
    EXPECT_EQ(undoes["time"].text(), "2026-12-25T22:14:05.120+02:00");
    EXPECT_EQ(undoes["procedure"].text(), "NewVATApply \"x\"");
}

TEST(JournalRecord, NoPasswordReachesItFromAnyText) {
    // Texts that came from the host or its driver may echo a connection string back.
    const std::string connection = "DRIVER={MariaDB Unicode};SERVER=db;UID=admin;PWD=s3cr3t;PASSWORD={x;y}";
    RunRecord r = FullRecord();
    r.target = connection;
    r.categories.push_back({"new", 2, connection});
    r.keys = connection;
    r.keyStatement = connection;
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

}  // namespace
}  // namespace qor::journal
