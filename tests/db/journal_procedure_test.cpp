// The journal on a real database: each run of the restore procedure leaves
// one record beside the settings file whose statements and statuses are the
// ones the stand-in host ran, and a run that commits one more before its
// commit; and two processes appending at once leave whole records.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "procedure_rig.h"
#include "json/json_value.h"
#include "support/strict_journal.h"
#include "support/temp_folder.h"

namespace qor::dbtest {
namespace {

using headless::HeadlessForm;
using qor::qorvat::JsonValue;
using qor::qorvat::ParseJson;

class JournalProcedure : public ProcedureTest {
protected:
    // Εκτέλεση with the preset categories; during changes them while the confirmation is shown.
    void Run(const std::function<void(HeadlessForm&)>& during = {}) {
        rig.forms.WhenShown("IDD_MAINFORM", [&](HeadlessForm& f) {
            if (during) rig.messages.OnShow([&](const ui::Message& m) {
                if (m.buttons == ui::Buttons::YesNo) during(f);
            });
            EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
            f.UserClick("ID_CANCEL");
        });
        rig.entry.ERPDoActions(session);
    }

    JsonValue OnlyRecord() {
        const auto lines = rig.JournalLines();
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty()) return ParseJson("null");
        EXPECT_EQ(lines.front().back(), '\r') << "CR LF ends a record";
        return ParseJson(lines.front());
    }

    // A committed run's two lines: the record that it has begun, written
    // before the commit with every statement already sent, then its
    // outcome's under the same id. The outcome's is returned.
    JsonValue CommittedRecords() {
        const auto lines = rig.JournalLines();
        EXPECT_EQ(lines.size(), 2u);
        if (lines.size() != 2) return ParseJson("null");
        for (const std::string& line : lines) EXPECT_EQ(line.back(), '\r') << "CR LF ends a record";
        const JsonValue begun = ParseJson(lines[0]);
        const JsonValue ended = ParseJson(lines[1]);
        const JsonValue* flag = begun.find("begun");
        EXPECT_TRUE(flag && std::get<bool>(flag->data)) << lines[0];
        EXPECT_EQ(begun.find("outcome"), nullptr) << lines[0];
        EXPECT_EQ(begun["id"].text().size(), 32u);
        EXPECT_EQ(begun["id"].text(), ended["id"].text());
        EXPECT_EQ(begun["time"].text(), ended["time"].text());
        ExpectStatementsAsRun(begun);
        return ended;
    }

    // The statements of the record are those the host ran, with their statuses.
    void ExpectStatementsAsRun(const JsonValue& record) {
        const auto& statements = record["statements"].array();
        ASSERT_EQ(statements.size(), ran.size());
        for (std::size_t i = 0; i < ran.size(); ++i) {
            EXPECT_EQ(statements[i]["sql"].text(), ran[i].sql);
            EXPECT_EQ(statements[i]["status"].number(), ran[i].status) << ran[i].sql;
            EXPECT_GE(statements[i]["ms"].number(), 0);
        }
    }
};

TEST_F(JournalProcedure, ACommittedRunLeavesItsRecord) {
    Run();
    const JsonValue record = CommittedRecords();
    EXPECT_EQ(record["outcome"].text(), "committed");
    EXPECT_EQ(record["status"].number(), 0);
    EXPECT_EQ(ran.size(), 16u);
    ExpectStatementsAsRun(record);
    EXPECT_EQ(record["messages"].array().back().text(), "Η μετατροπή ολοκληρώθηκε επιτυχώς");
    EXPECT_FALSE(record["time"].text().empty());
}

TEST_F(JournalProcedure, ARolledBackRunLeavesItsRecord) {
    ASSERT_NO_FATAL_FAILURE(ArmFault("Client", 'U', "0", 10));
    Run();
    const JsonValue record = OnlyRecord();
    EXPECT_EQ(record["outcome"].text(), "rolled back");
    ASSERT_EQ(Failed().size(), 1u);
    EXPECT_EQ(record["status"].number(), Failed().front().status);
    ExpectStatementsAsRun(record);
    EXPECT_EQ(record["detail"].text(),
              " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία κανονική.");
}

TEST_F(JournalProcedure, ARefusedRunLeavesItsRecord) {
    // The transit category changed under the confirmation: the engine refuses it, nothing runs.
    Run([](HeadlessForm& f) { f.control("IDC_TRANSIT").SetListIndex(5); });
    const JsonValue record = OnlyRecord();
    EXPECT_EQ(record["outcome"].text(), "refused");
    EXPECT_EQ(record["status"].number(), -32001);
    EXPECT_TRUE(ran.empty());
    ExpectStatementsAsRun(record);
    EXPECT_NE(record["detail"].text().find("απορρίφθηκε"), std::string::npos) << record["detail"].text();
}

TEST(JournalAppend, TwoProcessesAppendingAtOnceLeaveWholeRecords) {
    const qor::testing::TempFolder folder;
    const std::string file = (folder.path() / "QorERPSwitchTAXCategory.log").string();
    constexpr int kEach = 60;
    ChildProcess first(QOR_JOURNAL_WRITER, {QOR_JOURNAL_WRITER, file, "A", std::to_string(kEach)});
    ChildProcess second(QOR_JOURNAL_WRITER, {QOR_JOURNAL_WRITER, file, "B", std::to_string(kEach)});
    EXPECT_EQ(first.ReadLine(std::chrono::seconds(60)), "done");
    EXPECT_EQ(second.ReadLine(std::chrono::seconds(60)), "done");

    std::ifstream in(file, std::ios::binary);
    std::map<std::string, int> next{{"A", 0}, {"B", 0}};
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const JsonValue record = ParseJson(line);
        const std::string tag = record["procedure"].text();
        ASSERT_EQ(record["inputs"]["keyStatement"].text(), std::string(70000, tag.front()));
        // Each writer's records in its own order, none lost.
        EXPECT_EQ(record["statements"].array().at(0)["sql"].text(), tag + " " + std::to_string(next[tag]++));
    }
    EXPECT_EQ(lines, 2 * kEach);
    EXPECT_EQ(qor::testing::StrictJournalFaults({file}), "");
    EXPECT_EQ(next["A"], kEach);
    EXPECT_EQ(next["B"], kEach);
}

}  // namespace
}  // namespace qor::dbtest
