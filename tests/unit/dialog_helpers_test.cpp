/*
 * Checks the helpers that fill and select combo boxes from the host's value lists, and those that
 * open and close a unit of work. The list tests run their body inside a form shown modally, while
 * the unit-of-work tests need no form. Both kinds read the outcome from the rig: the host's call
 * log for order and releases, and the recorded messages for what the user sees. The call log grows
 * through a test, so some tests clear it before the step they want to look at.
 */
#include <gtest/gtest.h>

#include "addin/clsMain.h"
#include "dialogs/unit_of_work.h"
#include "dialogs/value_list.h"
#include "support/dialog_rig.h"

namespace qor::dialogs {
namespace {

using headless::HeadlessForm;
using testing::DialogRig;

// A form with two combo boxes, shown once while the test body runs in it.
class ListForm : public ::testing::Test {
protected:
    DialogRig rig;

    // Builds a new form on each call, so its lists start empty. The body is registered before
    // ShowModal because it runs from inside that call; Hide then ends the showing and lets
    // WithForm return.
    void WithForm(const std::function<void(HeadlessForm&)>& body) {
        ui::FormSpec layout;
        layout.name = "Lists";
        for (const char* name : {"First", "Second"}) {
            ui::ControlSpec c;
            c.name = name;
            c.kind = ui::ControlKind::ComboBox;
            // The initial letter decides: First gets tab order 0 and Second gets 1.
            c.tabOrder = name[0] == 'F' ? 0 : 1;
            layout.controls.push_back(c);
        }
        auto form = rig.forms.Create(layout, {});
        rig.forms.WhenShown("Lists", [&](HeadlessForm& f) {
            body(f);
            f.Hide();
        });
        form->ShowModal();
    }

    std::vector<std::string> Entries(HeadlessForm& form, const std::string& combo) {
        std::vector<std::string> entries;
        for (int i = 0; i < form.control(combo).ListCount(); ++i) entries.push_back(form.control(combo).ListItem(i));
        return entries;
    }
};

TEST_F(ListForm, ValueListEntriesTakeTheirPositions) {
    const struct {
        const char* list;
        std::vector<std::string> entries;
    } cases[] = {
        {"Α,Β,Γ", {"Α", "Β", "Γ"}},
        {"Α,,Β", {"Α", "Β"}},         // an empty entry takes no position
        {",Α,Β,", {"Α", "Β"}},
        {"Α, Β", {"Α", " Β"}},        // blanks are kept
        {"", {}},
        {",,,", {}},
    };
    // Each case gets its own form because filling appends: on a shared form the entries of the
    // case before would still be there.
    for (const auto& c : cases) {
        rig.host.valueLists["TradePerson.TaxCat"] = c.list;
        WithForm([&](HeadlessForm& form) {
            FillFromValueList(*rig.host.session(), "TradePerson.TaxCat", form, "First");
            EXPECT_EQ(Entries(form, "First"), c.entries) << "value list '" << c.list << "'";
        });
    }
    // No list text, not even an empty one, may put up a message.
    EXPECT_TRUE(rig.messages.shown().empty());
}

// A second fill repeats the whole lookup and appends to the list, so Α,Β turns into Α,Β,Α,Β. A
// field the dictionary lacks leaves its combo box empty.
TEST_F(ListForm, DictionaryIsReleasedRightAfterTheLookup) {
    rig.host.valueLists["TradePerson.TaxCat"] = "Α,Β";
    WithForm([&](HeadlessForm& form) {
        FillFromValueList(*rig.host.session(), "TradePerson.TaxCat", form, "First");
        FillFromValueList(*rig.host.session(), "TradePerson.TaxCat", form, "First");
        EXPECT_EQ(Entries(form, "First"), (std::vector<std::string>{"Α", "Β", "Α", "Β"}));
        FillFromValueList(*rig.host.session(), "Unknown.Field", form, "Second");
        EXPECT_EQ(form.control("Second").ListCount(), 0);
    });
    // A leading tilde marks a release. The dictionary is let go before ValueList is read, so the
    // field definition alone must be enough to reach the list.
    const std::vector<std::string> once = {"Dictionary", "Fields",     "Fields(TradePerson.TaxCat)", "~Fields",
                                           "~Dictionary", "ValueList", "~FieldDef"};
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    // For an unknown field there is no definition to read or release, so the sequence ends after
    // five calls; the full log is 7 + 7 + 5 = 19 entries.
    expected.insert(expected.end(), {"Dictionary", "Fields", "Fields(Unknown.Field)", "~Fields", "~Dictionary"});
    EXPECT_EQ(rig.host.calls, expected);
}

TEST_F(ListForm, SelectListIndexFocusesThenSelects) {
    rig.host.valueLists["TradePerson.TaxCat"] = "Α,Β,Γ";
    WithForm([&](HeadlessForm& form) {
        FillFromValueList(*rig.host.session(), "TradePerson.TaxCat", form, "First");
        FillFromValueList(*rig.host.session(), "TradePerson.TaxCat", form, "Second");
        SelectListIndex(form, "Second", 2);
        EXPECT_EQ(form.control("Second").ListIndex(), 2);
        EXPECT_EQ(form.FocusedControl(), "Second");

        // A position the list lacks: no selection, and the caller goes on.
        SelectListIndex(form, "First", 3);
        // Three entries take positions 0 to 2, so 3 is the first one past the end. The focus moves
        // to the list all the same.
        EXPECT_EQ(form.control("First").ListIndex(), -1);
        EXPECT_EQ(form.FocusedControl(), "First");

        // A disabled list gets its selection without the focus.
        form.control("Second").SetEnabled(false);
        SelectListIndex(form, "Second", 1);
        EXPECT_EQ(form.control("Second").ListIndex(), 1);
        // The focus is still where the step before left it.
        EXPECT_EQ(form.FocusedControl(), "First");
    });
}

// The data set is opened with the filter 1 = 0, which no row can meet: it serves only as the way
// to a business object, and from there to the locked set and its session.
TEST(UnitOfWork, OpensOnAnEmptyIntRateSetAndReleasesInOrder) {
    DialogRig rig;
    {
        // The inner block ends the unit while the rig still lives, so the releases reach a log
        // that can be read afterwards.
        UnitOfWork unit;
        OpenUnitOfWork(rig.component, rig.workers, *rig.host.session(), unit);
        ASSERT_TRUE(unit.worker);
        EXPECT_EQ(dynamic_cast<clsMain&>(*unit.worker).m_Session, rig.host.session());
        EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"OpenDataSet(IntRate||1 = 0|)", "DataSet.BusinessObject",
                                                            "BusinessObject.OpenLockedSet", "LockedSet.BusinessObject",
                                                            "LockedObj.Session"}));
        rig.host.calls.clear();
    }
    // The worker's hold on the session goes just before the locked set.
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"~LockedObj", "~DataSet", "~BusinessObject",
                                                        "~LockedObj.Session", "~LockedSet"}));
}

TEST(UnitOfWork, StatusZeroCommitsThenRunsTheAfterStepThenReportsSuccess) {
    DialogRig rig;
    UnitOfWork unit;
    OpenUnitOfWork(rig.component, rig.workers, *rig.host.session(), unit);
    rig.host.calls.clear();
    // The after step writes into the host's own log, which puts it in one sequence with CommitWork
    // and proves that the commit came first.
    CloseUnitOfWork(unit, 0, kNormalRegimeWord, rig.messages, [&] { rig.host.calls.push_back("after commit"); });
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"CommitWork", "after commit"}));
    ASSERT_EQ(rig.messages.shown().size(), 1u);
    const ui::Message& m = rig.messages.shown()[0];
    EXPECT_EQ(m.text, "Η μετατροπή ολοκληρώθηκε επιτυχώς");
    EXPECT_EQ(m.shownTitle(), "Αλλαγή Συντελεστών ΦΠΑ");
    EXPECT_EQ(m.flags(), 0);
}

TEST(UnitOfWork, FailedStatusDropsTheWorkerRollsBackAndShowsTheCode) {
    // One positive and one negative status: success is exactly 0, not merely a value that is not
    // negative.
    for (const int32_t status : {2627, -7}) {
        DialogRig rig;
        UnitOfWork unit;
        OpenUnitOfWork(rig.component, rig.workers, *rig.host.session(), unit);
        // The text ends in a blank because the regime word is appended straight to it, followed by
        // a full stop and the status in brackets, such as "(2627)".
        unit.szErrorString = " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία ";
        rig.host.calls.clear();
        // From here on messages go into the call log too, so a single comparison covers the
        // release, the roll-back and the message.
        rig.LogMessagesWithCalls();
        bool afterCommitRan = false;
        CloseUnitOfWork(unit, status, kReducedRegimeWord, rig.messages, [&] { afterCommitRan = true; });
        EXPECT_FALSE(unit.worker);
        EXPECT_FALSE(afterCommitRan);
        // The worker lets the session go before the roll-back, which comes before the message.
        EXPECT_EQ(rig.host.calls,
                  (std::vector<std::string>{"~LockedObj.Session", "RollbackWork",
                                            "Message: " + rig.messages.shown().at(0).text}));
        ASSERT_EQ(rig.messages.shown().size(), 1u);
        const ui::Message& m = rig.messages.shown()[0];
        EXPECT_EQ(m.text, " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία μειωμένη. (" +
                              std::to_string(status) + ")");
        EXPECT_EQ(m.shownTitle(), "QorSwitchTAXCategory");
        EXPECT_EQ(m.flags(), 0);
    }
}

}  // namespace
}  // namespace qor::dialogs
