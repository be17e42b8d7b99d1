/*
 * Plays whole sessions of the VAT category dialog: a script acts as the user on a headless form
 * while the host's entry method runs, and the checks then read what the run left in the rig. That
 * record is the host's call log, its SQL statements, the messages shown and the list selections.
 * It keeps growing across the showings of one test, so a click is judged only after the calls and
 * messages before it have been dropped. The last test needs no rig and looks at the layout alone.
 */
#include <gtest/gtest.h>

#include "addin/clsMain.h"
#include "dialogs/restore_layout.h"
#include "engine/error_contexts.h"
#include "support/dialog_rig.h"

namespace qor::dialogs {
namespace {

using headless::HeadlessForm;
using testing::DialogRig;

constexpr const char* kForm = "IDD_MAINFORM";
const std::string kConfirmation =
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;";
const std::string kSuccess = "Η μετατροπή ολοκληρώθηκε επιτυχώς";

class RestoreDialogTest : public ::testing::Test {
protected:
    // The order of these two members matters: entry is constructed from rig.component, so rig has
    // to exist first and be destroyed last.
    DialogRig rig;
    clsMain entry{rig.component};

    // One call of the host's entry method; the script plays the user.
    void Show(std::function<void(HeadlessForm&)> script) {
        // The script has to be registered before the entry method is called, because it runs
        // during that call. It may therefore capture the test's locals by reference. Each script
        // closes the form at its end.
        rig.forms.WhenShown(kForm, std::move(script));
        entry.ERPDoActions(rig.host.session());
    }
    // Gives the list positions in the order new, old, transit; -1 stands for a list with nothing
    // selected. The defaults read {5, 0, 10}.
    std::vector<int> Selections(HeadlessForm& f) {
        return {f.control("IDC_NEW_NORMAL").ListIndex(), f.control("IDC_OLD_NORMAL").ListIndex(),
                f.control("IDC_TRANSIT").ListIndex()};
    }
    // Clicks Εκτέλεση with a fresh record of calls and messages.
    void Execute(HeadlessForm& f) {
        // Drops what opening the dialog recorded, so that exact call lists start at the click.
        // rig.host.statements is not cleared here: a test that executes twice has to clear it
        // itself.
        rig.host.calls.clear();
        rig.messages.Clear();
        EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
        EXPECT_TRUE(f.Visible());  // whatever the outcome, the dialog stays
    }
};

// With new 5, old 0 and transit 10, rows of category 0 move to 10 before rows of category 5 move
// to 0. The other way round, rows just moved from 5 to 0 would be taken along to 10 and the two
// groups would merge.
TEST_F(RestoreDialogTest, DefaultRunSwitchesFiveZeroZeroTenAndCommits) {
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.control("IDC_TRANSIT").ListCount(), 12);
        EXPECT_EQ(Selections(f), (std::vector<int>{5, 0, 10}));
        EXPECT_EQ(f.FocusedControl(), "IDC_NEW_NORMAL");
        Execute(f);
        f.UserClick("ID_CANCEL");
    });
    ASSERT_EQ(rig.host.statements.size(), 16u);
    EXPECT_EQ(rig.host.statements.front().sql, "update InvVat set TaxCat = 10 where TaxCat = 0");
    EXPECT_EQ(rig.host.statements.back().sql, "update DocHdPur set TaxCat = 0 where TaxCat = 5");
    // The condition 1 = 0 matches no row: the data set is only the way to the business object, the
    // locked set and finally the session of the locked object, which is obtained just before the
    // statements run.
    std::vector<std::string> expected = {"OpenDataSet(IntRate||1 = 0|)", "DataSet.BusinessObject",
                                         "BusinessObject.OpenLockedSet", "LockedSet.BusinessObject", "LockedObj.Session"};
    expected.insert(expected.end(), 16, "ExecuteSql");
    // Entries that begin with ~ record the release of an object. The commit has to come before the
    // first of them.
    expected.insert(expected.end(),
                    {"CommitWork", "~LockedObj", "~DataSet", "~BusinessObject", "~LockedObj.Session", "~LockedSet"});
    EXPECT_EQ(rig.host.calls, expected);
    ASSERT_EQ(rig.messages.shown().size(), 2u);
    const ui::Message& confirm = rig.messages.shown()[0];
    EXPECT_EQ(confirm.text, kConfirmation);
    EXPECT_EQ(confirm.shownTitle(), "Αλλαγή Συντελεστών ΦΠΑ");
    EXPECT_EQ(confirm.flags(), 4);
    EXPECT_EQ(rig.messages.shown()[1].text, kSuccess);
    EXPECT_EQ(rig.messages.shown()[1].shownTitle(), "Αλλαγή Συντελεστών ΦΠΑ");
}

// The queued No is needed because the other tests queue no answer and their runs go ahead. The
// empty call log shows that the question is asked before the host is used.
TEST_F(RestoreDialogTest, NoAtTheConfirmationTouchesNothing) {
    rig.messages.QueueAnswer(ui::Answer::No);
    Show([&](HeadlessForm& f) {
        Execute(f);
        EXPECT_TRUE(rig.host.calls.empty());
        EXPECT_EQ(rig.messages.texts(), std::vector<std::string>{kConfirmation});
        f.UserClick("ID_CANCEL");
    });
}

// New, old and transit are all 5 here. A transit category equal to new or old is refused when
// those two differ, but with new equal to old it is accepted: the run still opens, commits and
// reports success, with no update sent.
TEST_F(RestoreDialogTest, EqualUpperCategoriesCommitWithoutAStatement) {
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_OLD_NORMAL", 5);
        f.UserChoose("IDC_TRANSIT", 5);  // equal to both: nothing would move anyway
        Execute(f);
        EXPECT_TRUE(rig.host.statements.empty());
        EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
        EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>{kConfirmation, kSuccess}));
        f.UserClick("ID_CANCEL");
    });
}

TEST_F(RestoreDialogTest, FailedTableRollsBackAndKeepsTheChoices) {
    // Statements are counted from 0, so index 2 is the third one. This is a status handed back by
    // the call, not an exception; the run must stop there, which is why three statements are
    // recorded and not 16.
    rig.host.statusAt[2] = 2627;  // the first statement on Client
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_TRANSIT", 11);
        // Puts messages into the same log as the host calls. With two separate records the order
        // of roll-back and message could not be checked.
        rig.LogMessagesWithCalls();
        Execute(f);
        EXPECT_EQ(rig.host.statements.size(), 3u);
        // One log of host calls and messages: the worker goes before the
        // roll-back, the roll-back before the message, the rest after it.
        std::vector<std::string> expected = {"Message: " + kConfirmation, "OpenDataSet(IntRate||1 = 0|)",
                                             "DataSet.BusinessObject", "BusinessObject.OpenLockedSet",
                                             "LockedSet.BusinessObject", "LockedObj.Session"};
        expected.insert(expected.end(), 3, "ExecuteSql");
        expected.insert(expected.end(),
                        {"~LockedObj.Session", "RollbackWork",
                         "Message:  Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία κανονική. (2627)",
                         "~LockedObj", "~DataSet", "~BusinessObject", "~LockedSet"});
        EXPECT_EQ(rig.host.calls, expected);
        EXPECT_EQ(rig.host.countCalls("RollbackWork"), 1);
        EXPECT_EQ(rig.host.countCalls("CommitWork"), 0);
        ASSERT_EQ(rig.messages.shown().size(), 2u);
        // The text is built from three parts: the engine's context for the table, the name of the
        // category, and the status in parentheses. It appears under another title than the
        // confirmation does.
        EXPECT_EQ(rig.messages.shown()[1].text, std::string(engine::context::kSwitchClient) + "κανονική. (2627)");
        EXPECT_EQ(rig.messages.shown()[1].shownTitle(), "QorSwitchTAXCategory");
        EXPECT_EQ(rig.messages.shown()[1].flags(), 0);
        EXPECT_EQ(Selections(f), (std::vector<int>{5, 0, 11}));

        // The next click builds a new unit of work from scratch.
        rig.host.statusAt.clear();
        rig.host.statements.clear();
        Execute(f);
        // Execute has emptied the call log, so this single opening belongs to the second click:
        // nothing obtained for the failed run is used again. The transit choice of 11 has survived
        // the failure and shows up in the first statement below.
        EXPECT_EQ(rig.host.countCalls("OpenDataSet(IntRate||1 = 0|)"), 1);
        EXPECT_EQ(rig.host.statements.size(), 16u);
        EXPECT_EQ(rig.host.statements.front().sql, "update InvVat set TaxCat = 11 where TaxCat = 0");
        EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
        f.UserClick("ID_CANCEL");
    });
}

TEST_F(RestoreDialogTest, DefaultPositionThatTheListLacksClearsTheUsersEarlierChoice) {
    // Seven entries give positions 0 to 6, so the defaults 5 and 0 can be selected while 10 cannot
    // and becomes -1.
    rig.host.valueLists["TradePerson.TaxCat"] = "Κανονική,Μειωμένη,Α,Β,Γ,Νέα Κανονική,Δ";  // no position 10
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(Selections(f), (std::vector<int>{5, 0, -1}));
        f.UserChoose("IDC_TRANSIT", 3);
        f.UserClick("ID_CANCEL");
    });
    // The same lists at the next showing: the default 10 leaves no stale 3 behind.
    Show([&](HeadlessForm& f) {
        // A count of 1 means that the form was only hidden, so its transit list still held the
        // user's 3. Restoring the defaults must therefore clear a selection actively when the
        // default position does not exist.
        EXPECT_EQ(f.loadCount(), 1);
        EXPECT_EQ(Selections(f), (std::vector<int>{5, 0, -1}));
        f.UserClick("ID_CANCEL");
    });
}

// All cases share one rig and one form. That works because each showing restores 5, 0 and 10, so a
// case changes only what it is about. The single message shows that the refusal comes before the
// confirmation.
TEST_F(RestoreDialogTest, UnusableSelectionsAreRefusedBeforeAnythingOpens) {
    const struct {
        const char* why;
        std::function<void(HeadlessForm&)> choose;
        const char* message;
    } cases[] = {
        {"typed over new", [](HeadlessForm& f) { f.UserType("IDC_NEW_NORMAL", "Νέα"); }, "Πρέπει να επιλέξετε"},
        {"typed over old", [](HeadlessForm& f) { f.UserType("IDC_OLD_NORMAL", "x"); }, "Πρέπει να επιλέξετε"},
        {"typed over transit, upper equal",
         [](HeadlessForm& f) {
             // Equal upper categories excuse a transit equal to them, but not a transit that is
             // typed text without a selection.
             f.UserChoose("IDC_OLD_NORMAL", 5);
             f.UserType("IDC_TRANSIT", "x");
         },
         "Πρέπει να επιλέξετε"},
        {"transit = new", [](HeadlessForm& f) { f.UserChoose("IDC_TRANSIT", 5); }, "Η φορολογική κατηγορία παλιών"},
        {"transit = old", [](HeadlessForm& f) { f.UserChoose("IDC_TRANSIT", 0); }, "Η φορολογική κατηγορία παλιών"},
    };
    for (const auto& c : cases) {
        Show([&](HeadlessForm& f) {
            c.choose(f);
            Execute(f);
            EXPECT_TRUE(rig.host.calls.empty()) << c.why;
            ASSERT_EQ(rig.messages.shown().size(), 1u) << c.why;
            // rfind with position 0 can match only at the very start, so this checks how the
            // message begins and leaves the rest of its text open.
            EXPECT_EQ(rig.messages.shown()[0].text.rfind(c.message, 0), 0u) << c.why;
            EXPECT_EQ(rig.messages.shown()[0].flags(), 16) << c.why;
            f.UserClick("ID_CANCEL");
        });
    }
}

TEST_F(RestoreDialogTest, HideKeepsTheListsAndShowingAgainRestoresTheDefaults) {
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_NEW_NORMAL", 7);
        f.UserChoose("IDC_TRANSIT", 3);
        f.UserClick("ID_CANCEL");
    });
    rig.host.valueLists["TradePerson.TaxCat"] = "Άλλη";  // a later session's list is not read
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.loadCount(), 1);
        EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListCount(), 12);
        EXPECT_EQ(Selections(f), (std::vector<int>{5, 0, 10}));
        EXPECT_EQ(f.FocusedControl(), "IDC_NEW_NORMAL");
        // The close box unloads the form, whereas ID_CANCEL only hides it. The next showing
        // therefore loads a second time and reads the value list anew.
        f.UserCloseBox();
    });
    // Eleven entries make 10 the last position, so the transit default lands on the final letter.
    rig.host.valueLists["TradePerson.TaxCat"] = "Α,Β,Γ,Δ,Ε,Ζ,Η,Θ,Ι,Κ,Λ";
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.loadCount(), 2);
        EXPECT_EQ(f.control("IDC_TRANSIT").ListCount(), 11);
        EXPECT_EQ(f.control("IDC_TRANSIT").Text(), "Λ");
        f.UserClick("ID_CANCEL");
    });
    EXPECT_TRUE(rig.messages.shown().empty());
}

TEST_F(RestoreDialogTest, ShortValueListLeavesTheMissingDefaultsUnselected) {
    // Three entries give positions 0 to 2: only the old default 0 exists. Opening says nothing
    // about the other two; the refusal comes at the click, before any host call.
    rig.host.valueLists["TradePerson.TaxCat"] = "Κανονική,Μειωμένη,Α";
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(Selections(f), (std::vector<int>{-1, 0, -1}));
        EXPECT_EQ(f.FocusedControl(), "IDC_NEW_NORMAL");
        EXPECT_TRUE(rig.messages.shown().empty());
        Execute(f);
        EXPECT_TRUE(rig.host.calls.empty());
        f.UserClick("ID_CANCEL");
    });
}

// The table marks where the unit of work begins. A failure up to and including OpenLockedSet needs
// no roll-back, while any listed failure after it, even in CommitWork itself, needs exactly one.
TEST_F(RestoreDialogTest, RaisedHostFailureIsReportedAndRolledBackWhenOpen) {
    const struct {
        const char* raiseOn;
        std::optional<std::size_t> throwAt;
        bool rolledBack;
    } cases[] = {
        {"OpenDataSet", std::nullopt, false},
        {"BusinessObject.OpenLockedSet", std::nullopt, false},
        {"LockedSet.BusinessObject", std::nullopt, true},
        {"", 4, true},
        {"CommitWork", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // A rig and an entry object per case, hiding the fixture's, keep injected failures, counts
        // and messages from reaching the next case.
        DialogRig rig;
        clsMain entry{rig.component};
        // The case with an empty name makes no named call raise; it relies on throwAt, which makes
        // a statement throw.
        if (*c.raiseOn) rig.host.raiseOn.insert(c.raiseOn);
        rig.host.throwAt = c.throwAt;
        rig.forms.WhenShown(kForm, [&](HeadlessForm& f) {
            rig.host.calls.clear();
            EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
            EXPECT_TRUE(f.Visible());
            EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListIndex(), 5);
            f.UserClick("ID_CANCEL");
        });
        // The exception has to end inside the entry method and become a message, not travel on
        // into the host.
        EXPECT_NO_THROW(entry.ERPDoActions(rig.host.session())) << c.raiseOn;
        EXPECT_EQ(rig.host.countCalls("RollbackWork"), c.rolledBack ? 1 : 0) << c.raiseOn;
        // The first message is the confirmation, the second the failure. The script clears only
        // the calls, so both are still there.
        ASSERT_EQ(rig.messages.shown().size(), 2u) << c.raiseOn;
        const ui::Message& m = rig.messages.shown()[1];
        EXPECT_NE(m.text.find("the host failed"), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(c.rolledBack ? "αναιρέθηκαν" : "Δεν έγινε καμία αλλαγή"), std::string::npos) << m.text;
        EXPECT_EQ(m.flags(), 16);
        // Whatever was obtained is still released.
        EXPECT_EQ(rig.host.countCalls("~DataSet"), std::string(c.raiseOn) == "OpenDataSet" ? 0 : 1) << c.raiseOn;
        // The locked set was obtained in just those cases that roll back, so the same flag gives
        // the expected number of releases.
        EXPECT_EQ(rig.host.countCalls("~LockedSet"), c.rolledBack ? 1 : 0) << c.raiseOn;
    }
}

// Three lists depend on the dictionary, yet one failure must give one message, and the dialog
// still opens with its lists empty.
TEST_F(RestoreDialogTest, FailureWhileFillingTheListsIsShownOnce) {
    rig.host.raiseOn.insert("Dictionary");
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListCount(), 0);
        ASSERT_EQ(rig.messages.shown().size(), 1u);
        EXPECT_NE(rig.messages.shown()[0].text.find("the host failed in Dictionary"), std::string::npos);
        EXPECT_EQ(rig.messages.shown()[0].flags(), 16);
        f.UserClick("ID_CANCEL");
    });
}

TEST(RestoreLayout, OpensAtItsStoredPlaceWithItsFocusOrder) {
    const ui::FormSpec layout = RestoreDialogLayout();
    EXPECT_EQ(layout.start, ui::StartPosition::Stored);
    EXPECT_EQ(layout.caption, "Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ");
    // The map sorts the controls by tab position; those with a negative tabOrder are left out. The
    // buttons come first in this order, although a shown dialog has its focus on IDC_NEW_NORMAL.
    std::map<int, std::string> order;
    for (const ui::ControlSpec& c : layout.controls)
        if (c.tabOrder >= 0) order[c.tabOrder] = c.name;
    EXPECT_EQ(order, (std::map<int, std::string>{
                         {0, "ID_EXECUTE"}, {1, "ID_CANCEL"}, {2, "IDC_NEW_NORMAL"}, {3, "IDC_OLD_NORMAL"}, {4, "IDC_TRANSIT"}}));
}

}  // namespace
}  // namespace qor::dialogs
