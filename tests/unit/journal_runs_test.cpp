// The runs of the rate-change dialogs on the recording host, as the journal
// receives them: one record per confirmed run, after its last box, and for a
// run that commits one more before the commit.
#include <gtest/gtest.h>

#include "addin/clsMain.h"
#include "support/dialog_rig.h"
#include "json/json_value.h"
#include "support/strict_journal.h"
#include "support/temp_folder.h"

namespace qor {
namespace {

using headless::HeadlessForm;
using testing::DialogRig;
using qorvat::ParseJson;

// Runs the dialogs through clsMain against the rig's host, forms, boxes and journal. A test first
// sets up how the host or journal behaves, then starts a run, then reads what was left in the rig;
// TearDown checks whatever records there are once more.
class JournalRunsTest : public ::testing::Test {
protected:
    DialogRig rig;
    clsMain entry{rig.component};

    // The script runs when ERPDoActions shows the main form, so it must be registered before the
    // call.
    void Restore(std::function<void(HeadlessForm&)> script) {
        rig.forms.WhenShown("IDD_MAINFORM", std::move(script));
        entry.ERPDoActions(rig.host.session());
    }
    void ExecuteAndEnd(HeadlessForm& f) {
        f.UserClick("ID_EXECUTE");
        f.UserClick("ID_CANCEL");
    }
    // The restore committed and said so, and the warning came last, after it.
    void ExpectWarningAfterTheOutcome(const std::string& warning) {
        EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
        const auto& shown = rig.messages.shown();
        // The confirmation, the outcome and the warning, in that order. A failed ASSERT leaves
        // only this helper, so a caller that goes on to index the boxes has to check for it.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[1].text, "Η μετατροπή ολοκληρώθηκε επιτυχώς");
        EXPECT_EQ(shown[2].text, warning);
        EXPECT_EQ(shown[2].flags(), 48);
    }
    // Whatever a run appended, a reader that is not ours reads too.
    void TearDown() override {
        // Some tests rightly end with no record, and an empty file would prove nothing.
        if (rig.journal.records.empty()) return;
        std::string journal;
        for (const std::string& record : rig.journal.records) journal += record;
        const testing::TempFolder folder;
        EXPECT_EQ(testing::StrictJournalFaults({folder.Write("journal.log", journal)}), "");
    }
};

TEST_F(JournalRunsTest, ARestoreRunRecordsWhatTheHostSawAndNoLevel) {
    // Counted from zero: the fourth statement answers 1205 and the ones before it 0, which is what
    // the loop below compares.
    rig.host.statusAt = {{3, 1205}};
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    ASSERT_EQ(rig.journal.records.size(), 1u);
    const auto record = ParseJson(rig.journal.records.front());
    // The restore procedure's rights check never asks for the level.
    EXPECT_TRUE(record["sessionLevel"].isNull());
    EXPECT_EQ(record["procedure"].text(), "ERPDoActions");
    EXPECT_EQ(record["user"].text(), "admin");
    const auto& categories = record["inputs"]["categories"].array();
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0]["role"].text(), "newRates");
    EXPECT_EQ(categories[0]["code"].number(), 5);
    EXPECT_EQ(categories[0]["text"].text(), "Νέα Κανονική");
    EXPECT_EQ(categories[2]["text"].text(), "Παλιά Κανονική");
    const auto& statements = record["statements"].array();
    // Same count and same text in the same order as the host saw: a statement dropped, doubled or
    // reworded by the recorder would show up here.
    ASSERT_EQ(statements.size(), rig.host.statements.size());
    for (std::size_t i = 0; i < statements.size(); ++i) {
        EXPECT_EQ(statements[i]["sql"].text(), rig.host.statements[i].sql);
        EXPECT_EQ(statements[i]["status"].number(), i == 3 ? 1205 : 0);
    }
    EXPECT_EQ(record["outcome"].text(), "rolled back");
    EXPECT_EQ(record["status"].number(), 1205);
    // The boxes after the confirmation, the outcome's last.
    std::vector<std::string> messages;
    for (const auto& m : record["messages"].array()) messages.push_back(m.text());
    const std::vector<std::string> shown = rig.messages.texts();
    // The first box shown is the confirmation, which comes before the run begins and so is not in
    // the record.
    EXPECT_EQ(messages, std::vector<std::string>(shown.begin() + 1, shown.end()));
}

TEST_F(JournalRunsTest, ANewVatRunRecordsTheLevelTheRatesAndEachBoundRate) {
    rig.host.sessionLevel = 777;
    rig.forms.WhenShown("NewVATApplyFrm", [&](HeadlessForm& f) {
        f.UserType("TxtNewVatNormalHigh", "24");
        f.UserType("TxtNewVatNormalLow", "6,5");
        f.UserChoose("IDC_NEW_NORMAL", 10);
        ExecuteAndEnd(f);
    });
    // The comma must be the decimal sign before the form reads "6,5", so that 6.5 is both recorded
    // among the inputs and bound to a statement. The script above has not run yet at this point.
    rig.numbers.format = {',', '.'};
    entry.NewVATApply(rig.host.session());
    ASSERT_EQ(rig.journal.records.size(), 2u);
    const auto record = ParseJson(rig.journal.records.back());
    EXPECT_EQ(record["sessionLevel"].number(), 777);
    EXPECT_EQ(record["outcome"].text(), "committed");
    EXPECT_EQ(record["inputs"]["rates"]["normal"].array().at(1).number(), 6.5);
    std::vector<double> bound;
    for (const auto& s : record["statements"].array())
        if (!s["rate"].isNull()) bound.push_back(s["rate"].number());
    // Statements without a bound rate are left out, which leaves the two typed rates in the order
    // they were sent: 24 and then 6.5.
    EXPECT_EQ(bound, (std::vector<double>{24, 6.5}));
    EXPECT_EQ(record["statements"].array().size(), rig.host.statements.size());
}

// What the host had been asked, and which boxes shown, when each record came.
struct AtAppend {
    int commits;
    std::size_t statements;
    std::size_t boxes;
};

// The form serves twice: it names the dialog to script, and it decides which entry method is
// called and whether rates are typed.
struct CommittingRun {
    const char* name;
    const char* form;
};

TEST_F(JournalRunsTest, ACommitIsPrecededByItsBegunRecordWithNoBoxBetween) {
    const CommittingRun runs[] = {{"restore", "IDD_MAINFORM"}, {"new rates", "NewVATApplyFrm"}};
    for (const CommittingRun& run : runs) {
        SCOPED_TRACE(run.name);
        // A fresh rig for each run, since the counts of commits, boxes and records must start from
        // zero.
        DialogRig fresh;
        clsMain freshEntry{fresh.component};
        fresh.numbers.format = {',', '.'};
        std::vector<AtAppend> seen;
        // Takes a snapshot at the moment of each append; afterwards the totals alone could not
        // tell whether the record came before or after the commit.
        fresh.journal.onAppend = [&] {
            seen.push_back({fresh.host.countCalls("CommitWork"), fresh.host.statements.size(), fresh.messages.shown().size()});
        };
        fresh.forms.WhenShown(run.form, [&](HeadlessForm& f) {
            if (std::string(run.form) == "NewVATApplyFrm") {
                f.UserType("TxtNewVatNormalHigh", "24");
                f.UserType("TxtNewVatNormalLow", "6,5");
                f.UserChoose("IDC_NEW_NORMAL", 10);
            }
            ExecuteAndEnd(f);
        });
        if (std::string(run.form) == "NewVATApplyFrm") freshEntry.NewVATApply(fresh.host.session());
        else freshEntry.ERPDoActions(fresh.host.session());
        ASSERT_EQ(fresh.journal.records.size(), 2u);
        ASSERT_EQ(seen.size(), 2u);
        // The begun record: after every statement, before the commit, and
        // only the confirmation shown by then.
        EXPECT_EQ(seen[0].commits, 0);
        EXPECT_EQ(seen[0].statements, fresh.host.statements.size());
        EXPECT_EQ(seen[0].boxes, 1u);
        EXPECT_EQ(seen[1].commits, 1);
        const auto begun = ParseJson(fresh.journal.records[0]);
        const auto ended = ParseJson(fresh.journal.records[1]);
        // The key must be absent, not null, because that sets a begun record apart from an ended
        // one; the reverse check for "begun" follows.
        EXPECT_EQ(begun.find("outcome"), nullptr);
        EXPECT_TRUE(std::get<bool>(begun["begun"].data));
        EXPECT_EQ(begun["id"].text().size(), 32u);
        // The shared id, 32 characters long, is what joins the two records of one run.
        EXPECT_EQ(begun["id"].text(), ended["id"].text());
        EXPECT_EQ(begun["statements"].array().size(), fresh.host.statements.size());
        EXPECT_EQ(begun["inputs"]["categories"].array().size(), ended["inputs"]["categories"].array().size());
        EXPECT_EQ(ended["outcome"].text(), "committed");
        EXPECT_EQ(ended.find("begun"), nullptr);
        // Both went to the one place the begun record took.
        EXPECT_EQ(fresh.journal.placesTaken[0], fresh.journal.placesTaken[1]);
    }
}

TEST_F(JournalRunsTest, ABegunRecordThatNoPlaceTakesIsNotedAndTheRunGoesOn) {
    // Appends count from zero, so the begun record is refused and the outcome's record is taken.
    rig.journal.refusedAppend = 0;
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
    // No warning: the outcome's record says what was missed.
    EXPECT_EQ(rig.messages.shown().size(), 2u);
    ASSERT_EQ(rig.journal.records.size(), 1u);
    const auto record = ParseJson(rig.journal.records.front());
    EXPECT_EQ(record["outcome"].text(), "committed");
    ASSERT_EQ(record["missed"].array().size(), 1u);
    EXPECT_EQ(record["missed"].array()[0].text(), "begun");
}

TEST_F(JournalRunsTest, ARunThatRollsBackWritesNoBegunRecord) {
    // The begun record belongs to a commit. Here the fourth statement fails with 1205, the run
    // rolls back, and the single record is the outcome's.
    rig.host.statusAt = {{3, 1205}};
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    ASSERT_EQ(rig.journal.records.size(), 1u);
    EXPECT_EQ(ParseJson(rig.journal.records.front())["outcome"].text(), "rolled back");
}

TEST_F(JournalRunsTest, ARaisedFailureIsRecordedAsAnInterruption) {
    // The third statement raises, being number 2 from zero. It is still in the record, last in the
    // list, with a null status and the error text that is also the run's detail.
    rig.host.throwAt = 2;
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    ASSERT_EQ(rig.journal.records.size(), 1u);
    const auto record = ParseJson(rig.journal.records.front());
    EXPECT_EQ(record["outcome"].text(), "interrupted");
    EXPECT_FALSE(record["detail"].isNull());
    const auto& statements = record["statements"].array();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_TRUE(statements[2]["status"].isNull());
    EXPECT_EQ(statements[2]["error"].text(), record["detail"].text());
}

TEST_F(JournalRunsTest, NoRecordWithoutAConfirmedRun) {
    // Two ways not to run: the confirmation answered with No, and a choice refused before the
    // confirmation is asked. Neither may leave a record.
    rig.messages.QueueAnswer(ui::Answer::No);
    Restore([&](HeadlessForm& f) {
        ExecuteAndEnd(f);
    });
    rig.forms.WhenShown("IDD_MAINFORM", [&](HeadlessForm& f) {
        f.UserChoose("IDC_TRANSIT", 5);  // refused before the confirmation
        ExecuteAndEnd(f);
    });
    entry.ERPDoActions(rig.host.session());
    EXPECT_TRUE(rig.journal.records.empty());
}

TEST_F(JournalRunsTest, AJournalNoPlaceTakesIsReportedAfterTheOutcome) {
    rig.journal.unwritable = true;
    rig.journal.places = {"C:\\Addin\\QorERPSwitchTAXCategory.log",
                          "C:\\Users\\admin\\AppData\\Local\\QorERPSwitchTAXCategory\\QorERPSwitchTAXCategory.log"};
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    // The next check reads shown()[2]; stopping on a fatal failure in the helper keeps it from
    // indexing a list that is too short.
    ASSERT_NO_FATAL_FAILURE(ExpectWarningAfterTheOutcome(
        "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. Το αποτέλεσμά της δεν "
        "επηρεάζεται από αυτό.\r\nΔοκιμάστηκαν οι θέσεις:\r\nC:\\Addin\\QorERPSwitchTAXCategory.log\r\n"
        "C:\\Users\\admin\\AppData\\Local\\QorERPSwitchTAXCategory\\QorERPSwitchTAXCategory.log"));
    EXPECT_EQ(rig.messages.shown()[2].shownTitle(), "QorSwitchTAXCategory");
}

// A journal whose append itself runs out of memory.
TEST_F(JournalRunsTest, AJournalThatRaisesIsReportedWithItsPlacesAfterTheOutcome) {
    rig.journal.raises = true;
    rig.journal.places = {"\\\\server\\audit\\QorERPSwitchTAXCategory.log", "C:\\Addin\\QorERPSwitchTAXCategory.log"};
    Restore([&](HeadlessForm& f) { ExecuteAndEnd(f); });
    // Unlike with the unwritable journal, each place here has an indented reason below it: it was
    // not tried for want of memory.
    ExpectWarningAfterTheOutcome(
        "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. Το αποτέλεσμά της δεν "
        "επηρεάζεται από αυτό.\r\nΔοκιμάστηκαν οι θέσεις:\r\n\\\\server\\audit\\QorERPSwitchTAXCategory.log\r\n"
        "    δεν δοκιμάστηκε: δεν υπήρχε αρκετή μνήμη\r\nC:\\Addin\\QorERPSwitchTAXCategory.log\r\n"
        "    δεν δοκιμάστηκε: δεν υπήρχε αρκετή μνήμη");
}

}  // namespace
}  // namespace qor
