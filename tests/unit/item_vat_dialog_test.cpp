/*
 * Drives the item dialog on headless forms against a recording host, and checks the SQL it sends,
 * the boxes it shows and when its window goes. Most tests build a DialogRun, whose Show hands the
 * dialog a session, the selected keys and the current category, then queues a script that plays
 * the user while ShowModal runs. Expectations about controls therefore sit inside the script,
 * those about statements and messages after it. FailingSession stands between dialog and host
 * where a call has to raise. The ItemProcedure tests enter through clsMain instead, so that the
 * checks before the dialog run too.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <functional>

#include "addin/clsMain.h"
#include "engine/error_contexts.h"
#include "item_test_support.h"
#include "items/item_messages.h"
#include "items/item_vat_dialog.h"

namespace qor {
namespace {

using headless::HeadlessForm;
using testing::ItemPlatform;
using testing::RecordingHost;
using testing::ScriptedQuery;

// These texts are spelled out here instead of being taken from items::message, so a changed letter
// there makes a comparison below fail.
const char* const kChooseAnother = "Επιλέξτε νέα κατηγορία ΦΠΑ, διαφορετική της υφιστάμενης";
// The run-together word has to stay: GuideQuotes looks for it in items::message::kUpdateFailed and
// in the guide.
const char* const kUpdateFailed = "Πρόβλημα κατά τηντροποποίηση των επιλεγμένων εγγραφών.";
const char* const kDone = "Η διαδικασία ολοκληρώθηκε επιτυχώς";
// This text and the next are the first line of their box; when a call raises, a line break and the
// description of the failure follow.
const char* const kLoadFailed = "Πρόβλημα κατά την ανάγνωση των κατηγοριών ΦΠΑ από την εφαρμογή.";
const char* const kRunFailed = "Η μεταβολή της κατηγορίας ΦΠΑ απέτυχε λόγω σφάλματος της εφαρμογής. "
    "Ελέγξτε την κατηγορία ΦΠΑ των επιλεγμένων ειδών.";

// The statement for keys 12,15 going from category 1 to 3. The selection goes in twice: once for
// the items themselves, once for the items whose grguideaa points at a selected item with
// GrGuide=1. The condition vatctgr=1 leaves alone whatever is no longer in the category the dialog
// was given.
const char* const kUpdate1215 =
    "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa in (12,15) union "
    "select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in (12,15 ) and "
    "mg.GrGuide=1)";

// The order counts, since the place in the list is the code written to the table: choosing the
// last entry, at 3, gives "vatctgr =3".
const std::vector<std::string> kVatCategories = {"Υψηλός", "Χαμηλός", "Υπερμειωμένος", "Απαλλαγή"};

// The item dialog is the real one; the other two are no business of the
// item procedure, and asking for them fails the test.
class ItemDialogOnly : public DialogFactory {
public:
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component&) override {
        throw std::logic_error("the item procedure asked for the restore dialog");
    }
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component&) override {
        throw std::logic_error("the item procedure asked for the new VAT rates dialog");
    }
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& component) override {
        return items::MakeItemDialog(component);
    }
};

// A session that passes every call to the recording one, except those a
// test makes fail the way a host fails: by raising.
class FailingSession : public HostSession {
public:
    explicit FailingSession(std::shared_ptr<HostSession> inner) : inner_(std::move(inner)) {}
    // Both hooks do nothing until a test sets them, so a fresh FailingSession behaves like the
    // session it wraps. A hook makes its call fail by throwing.
    std::function<void(int call)> onDictionary = [](int) {};
    std::function<void()> onExecute = [] {};

    int32_t SessionLevel() override { return inner_->SessionLevel(); }
    int16_t IsAdmin() override { return inner_->IsAdmin(); }
    int32_t DatabaseKind() override { return inner_->DatabaseKind(); }
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& e, const std::string& r1, const std::string& f,
                                             const std::string& r2) override {
        return inner_->OpenDataSet(e, r1, f, r2);
    }
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& text, const Value& reserved) override {
        return inner_->OpenQuery(text, reserved);
    }
    std::shared_ptr<HostDictionary> Dictionary() override {
        // Counted before the hook runs, so the first call is number 1 and a call that raises is
        // counted as well. The raise comes before the inner session is asked, which leaves no
        // trace of that call in the recording host.
        onDictionary(++dictionaryCalls_);
        return inner_->Dictionary();
    }
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& out) override {
        // A raising hook keeps the statement from the recording host, so host.statements holds
        // just the statements that got through.
        onExecute();
        return inner_->ExecuteSql(sql, parameters, out);
    }

private:
    std::shared_ptr<HostSession> inner_;
    int dictionaryCalls_ = 0;
};

// The members build on one another: platform takes host, and component takes platform and dialogs.
// Construction follows the order of declaration and destruction reverses it, so moving a member
// would hand out something not yet built.
struct DialogRun {
    RecordingHost host;
    ItemPlatform platform{host};
    ItemDialogOnly dialogs;
    Component component{platform.platform(), dialogs};

    void Show(const std::string& keys, int16_t current, std::function<void(HeadlessForm&)> script) {
        ShowWith(host.session(), keys, current, std::move(script));
    }
    // Sets the dialog up as a caller would, then shows it. The values must be set before
    // ShowModal, because loading the form already uses the session and the current category, and
    // the script must be queued by then because it runs during the modal show. That is also why
    // scripts may capture a test's locals by reference.
    void ShowWith(std::shared_ptr<HostSession> session, const std::string& keys, int16_t current,
                  std::function<void(HeadlessForm&)> script) {
        ItemVatDialog& dialog = component.ItemDialog();
        dialog.SetUISession(std::move(session));
        dialog.SetSelectedPKs(keys);
        dialog.SetCurrVATCateg(current);
        platform.forms.WhenShown(items::kItemFormName, std::move(script));
        dialog.ShowModal();
    }
    const std::vector<ui::Message>& shown() const { return platform.messages.shown(); }
};

// The entries of a combo box in list order, as text, so that a whole list is compared at once.
std::vector<std::string> Entries(HeadlessForm& form, const std::string& combo) {
    std::vector<std::string> entries;
    ui::Control& c = form.Find(combo);
    for (int i = 0; i < c.ListCount(); ++i) entries.push_back(c.ListItem(i));
    return entries;
}

// Compares the form's description alone; no window is shown and no host is needed.
TEST(ItemDialogLayout, IsTheWindowOfTheItemProcedure) {
    const ui::FormSpec layout = items::UpdateVATCategFrmSpec();
    EXPECT_EQ(layout.name, "UpdateVATCategFrm");
    EXPECT_EQ(layout.caption, "Μεταβολή κατηγορίας ΦΠΑ ειδών");
    EXPECT_EQ(layout.place.width, 4725);
    EXPECT_EQ(layout.place.height, 2805);
    EXPECT_EQ(layout.start, ui::StartPosition::SystemDefault);

    struct Expected {
        const char* name;
        ui::ControlKind kind;
        const char* caption;
        ui::Twips place;
        const char* parent;
        bool enabled;
        bool rightAligned;
        int tabOrder;
    };
    using K = ui::ControlKind;
    // The order is part of the expectation, as controls are compared index by index. An empty
    // parent is a control directly on the window. The two controls with a tab order of 0 and 1 are
    // the ones the Tab key moves between in the next test; the others have -1.
    const Expected expected[] = {
        {"Frame3", K::Frame, "Κατηγορίες ΦΠΑ επιλεγμένων ειδών", {240, 120, 4215, 1695}, "", true, false, -1},
        {"Label1", K::Label, "Υφιστάμενη", {360, 510, 1215, 255}, "Frame3", true, true, -1},
        {"cmbCurrVATCateg", K::ComboBox, "", {1680, 480, 1935, 315}, "Frame3", false, false, -1},
        {"Label6", K::Label, "Νέα", {840, 1110, 735, 255}, "Frame3", true, true, -1},
        {"cmbNewVATCateg", K::ComboBox, "", {1680, 1080, 1935, 315}, "Frame3", true, false, 0},
        {"cmdVATCategChange", K::Button, "Μεταβολή κατηγορίας", {1395, 2040, 1935, 495}, "", true, false, 1},
    };
    // Has to stop the test on a mismatch: the loop runs over the layout's controls and would read
    // past the end of the expected array if the layout had more.
    ASSERT_EQ(layout.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ui::ControlSpec& c = layout.controls[i];
        const Expected& e = expected[i];
        // Names the control in a failure message, which would otherwise show two bare values.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.name, e.name);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.caption, e.caption);
        EXPECT_EQ(c.place.left, e.place.left);
        EXPECT_EQ(c.place.top, e.place.top);
        EXPECT_EQ(c.place.width, e.place.width);
        EXPECT_EQ(c.place.height, e.place.height);
        EXPECT_EQ(c.parent, e.parent);
        EXPECT_EQ(c.enabled, e.enabled);
        EXPECT_EQ(c.rightAligned, e.rightAligned);
        EXPECT_EQ(c.tabOrder, e.tabOrder);
        EXPECT_FALSE(c.border);
    }
}

TEST(ItemDialog, LoadsBothListsAndShowsTheCurrentCategoryWithTheFocusOnTheNewOne) {
    DialogRun run;
    // The expectations on the form are inside the script, so this flag shows that they were
    // reached at all.
    bool ran = false;
    run.Show("12,15", 2, [&](HeadlessForm& form) {
        ran = true;
        EXPECT_EQ(Entries(form, "cmbCurrVATCateg"), kVatCategories);
        EXPECT_EQ(Entries(form, "cmbNewVATCateg"), kVatCategories);
        EXPECT_EQ(form.Find("cmbCurrVATCateg").ListIndex(), 2);
        EXPECT_EQ(form.Find("cmbCurrVATCateg").Text(), "Υπερμειωμένος");
        EXPECT_FALSE(form.Find("cmbCurrVATCateg").Enabled());
        EXPECT_EQ(form.Find("cmbNewVATCateg").ListIndex(), -1);
        EXPECT_EQ(form.FocusedControl(), "cmbNewVATCateg");
        // Two tabs lead from the new category to the button and back again, so the disabled
        // current category is passed over.
        form.UserTab();
        EXPECT_EQ(form.FocusedControl(), "cmdVATCategChange");
        form.UserTab();
        EXPECT_EQ(form.FocusedControl(), "cmbNewVATCateg");
        form.UserCloseBox();
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(run.shown().empty());
    EXPECT_TRUE(run.host.statements.empty());
    // The host calls that fill one list, with "~" marking a release. The field collection and the
    // dictionary are let go before the value list is read, and the field definition last. Keeping
    // an object longer changes this order and fails the test.
    const std::vector<std::string> fillOnce = {"Dictionary", "Fields", "Fields(SKMaterial.VATCtgr)", "~Fields",
                                               "~Dictionary", "ValueList", "~FieldDef"};
    // Each combo box does its own complete fill. The comparison covers the whole call list, so an
    // extra host call while opening, tabbing or closing would show up here.
    std::vector<std::string> fillTwice = fillOnce;
    fillTwice.insert(fillTwice.end(), fillOnce.begin(), fillOnce.end());
    EXPECT_EQ(run.host.calls, fillTwice);
}

// A category code the value list does not reach: no entry is shown, and the
// button still takes the code as the items' category.
class CurrentOutsideList : public ::testing::TestWithParam<int16_t> {};

// The list holds codes 0 to 3, so with a current code of 7 the current box shows nothing, yet
// choosing entry 0 has to give "set vatctgr =0 where vatctgr=7". Taking the code from the empty
// box would give -1 instead.
TEST_P(CurrentOutsideList, ShowsNoEntryAndStillGuardsTheStatement) {
    DialogRun run;
    const int16_t current = GetParam();
    run.Show("12,15", current, [&](HeadlessForm& form) {
        EXPECT_EQ(form.Find("cmbCurrVATCateg").ListIndex(), -1);
        form.UserChoose("cmbNewVATCateg", 0);
        form.UserClick("cmdVATCategChange");
    });
    EXPECT_EQ(run.platform.messages.texts(), std::vector<std::string>{kDone});
    ASSERT_EQ(run.host.statements.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // statement begins with this text. The same idiom is used in the other tests.
    EXPECT_EQ(run.host.statements[0].sql.rfind("update material set vatctgr =0 where vatctgr=" +
                                                   std::to_string(current) + " and aa in (select aa from material",
                                               0),
              0u)
        << run.host.statements[0].sql;
}

// 4 is the first code past the four entries, -1 equals the index of a box with nothing selected,
// and 32767 is the largest int16_t.
INSTANTIATE_TEST_SUITE_P(Codes, CurrentOutsideList, ::testing::Values(int16_t{4}, int16_t{7}, int16_t{-1}, int16_t{32767}));

// One way of leaving the new category unusable. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct RefusedChoice {
    const char* name;
    std::function<void(HeadlessForm&)> choose;
};

class ItemDialogCheck : public ::testing::TestWithParam<RefusedChoice> {};

// The current category is 1 in each case. The refusal must come before any statement is sent, and
// the window must remain so that the user can choose again.
TEST_P(ItemDialogCheck, RefusesWithoutAStatementAndStaysOpen) {
    DialogRun run;
    run.Show("12,15", 1, [&](HeadlessForm& form) {
        GetParam().choose(form);
        form.UserClick("cmdVATCategChange");
        EXPECT_TRUE(form.Visible());
        // A refused press leaves the window up, so the script closes it itself to end the modal
        // show.
        form.UserCloseBox();
    });
    ASSERT_EQ(run.shown().size(), 1u);
    EXPECT_EQ(run.shown()[0].text, kChooseAnother);
    // Refusals and failures carry 16 in these tests, the success message 64.
    EXPECT_EQ(run.shown()[0].flags(), 16);
    EXPECT_EQ(run.shown()[0].shownTitle(), "QorSwitchTAXCategory");
    EXPECT_TRUE(run.host.statements.empty());
}

// Typing is not choosing: "Απαλλαγή" is refused although it matches an entry letter for letter,
// and typing over a chosen entry 3 discards that choice. The last case chooses entry 1, which is
// the current category.
INSTANTIATE_TEST_SUITE_P(
    Choices, ItemDialogCheck,
    ::testing::Values(RefusedChoice{"NothingChosen", [](HeadlessForm&) {}},
                      RefusedChoice{"TextTyped", [](HeadlessForm& f) { f.UserType("cmbNewVATCateg", "Απαλλαγή"); }},
                      RefusedChoice{"TextTypedOverAChoice",
                                    [](HeadlessForm& f) {
                                        f.UserChoose("cmbNewVATCateg", 3);
                                        f.UserType("cmbNewVATCateg", "Νέα 30%");
                                    }},
                      RefusedChoice{"CurrentCategory", [](HeadlessForm& f) { f.UserChoose("cmbNewVATCateg", 1); }}),
    [](const ::testing::TestParamInfo<RefusedChoice>& info) { return std::string(info.param.name); });

// A selection as the host hands it over, and the complete statement it must lead to when category
// 1 is changed to 3.
struct PressCase {
    const char* name;
    std::string keys;
    std::string statement;
};

class ItemDialogPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(ItemDialogPress, RunsTheUpdateOnTheSessionAndUnloadsAfterSuccess) {
    DialogRun run;
    bool unloaded = false;
    run.Show(GetParam().keys, 1, [&](HeadlessForm& form) {
        form.UserChoose("cmbNewVATCateg", 3);
        form.UserClick("cmdVATCategChange");
        // Read inside the script, right after the press, so it shows that the press itself
        // unloaded the form and not the end of the show.
        unloaded = !form.Loaded();
    });
    EXPECT_TRUE(unloaded);
    ASSERT_EQ(run.host.statements.size(), 1u);
    EXPECT_EQ(run.host.statements[0].sql, GetParam().statement);
    EXPECT_TRUE(run.host.statements[0].parameters.isNull());
    // The statement has to run on the session itself, with null parameters and an out value that
    // starts at 0.
    EXPECT_EQ(run.host.statements[0].via, "session");
    EXPECT_EQ(run.host.statements[0].outValueGiven, 0);
    ASSERT_EQ(run.shown().size(), 1u);
    EXPECT_EQ(run.shown()[0].text, kDone);
    EXPECT_EQ(run.shown()[0].flags(), 64);
    // Outside any unit of work: nothing opened, committed or rolled back.
    EXPECT_EQ(run.host.countCalls("CommitWork") + run.host.countCalls("RollbackWork"), 0);
    for (const std::string& call : run.host.calls) EXPECT_NE(call.rfind("OpenDataSet", 0), 0u) << call;
}

// A key list is wrapped in a select of its own for the first half of the union and put in bare for
// the second. A selection that is already a select goes into both places unchanged. The upper-case
// one shows that it is recognised whatever its case, and that its letters are kept.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ItemDialogPress,
    ::testing::Values(
        PressCase{"KeyList", "12,15", kUpdate1215},
        PressCase{"SelectStatement", "select aa from material where aa>100",
                  "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa>100 union "
                  "select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in "
                  "(select aa from material where aa>100 ) and mg.GrGuide=1)"},
        PressCase{"SelectStatementUpperCase", "SELECT AA FROM MATERIAL WHERE AA>100",
                  "update material set vatctgr =3 where vatctgr=1 and aa in (SELECT AA FROM MATERIAL WHERE AA>100 union "
                  "select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in "
                  "(SELECT AA FROM MATERIAL WHERE AA>100 ) and mg.GrGuide=1)"}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// The wait cursor shows from a press that passes the check, over the
// update, and is gone before the message the press ends with.
struct BusyCase {
    const char* name;
    // The entry to choose, where a negative value chooses nothing. The status is what the host
    // returns for the update; with raises set, the call throws before a status is returned.
    int16_t choice;
    int32_t status;
    bool raises;
    std::vector<std::string> trail;  // host calls, busy changes and boxes from the press on
};

class ItemDialogBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(ItemDialogBusy, WaitCursorCoversTheUpdateAndEndsBeforeTheMessage) {
    const BusyCase& c = GetParam();
    DialogRun run;
    // Statuses are keyed by the statement's number, counted from 0.
    run.host.statusAt = {{0, c.status}};
    auto session = std::make_shared<FailingSession>(run.host.session());
    session->onExecute = [&] {
        if (!c.raises) return;
        // The throw comes before the recording host sees the call, so the hook logs an entry of
        // its own; without it the trail could not show that the raise fell between the two busy
        // changes.
        run.host.calls.push_back("ExecuteSql raises");
        throw HostFailure("connection to the server lost");
    };
    // Starts as true, so a script that does not run fails the last expectation.
    bool busyAfterwards = true;
    run.ShowWith(session, "12,15", 1, [&](HeadlessForm& form) {
        if (c.choice >= 0) form.UserChoose("cmbNewVATCateg", c.choice);
        // Drops the calls made while loading, so the trail begins with the press. The busy
        // listener is added after this for the same reason.
        run.host.calls.clear();
        run.platform.forms.OnBusyChange([&](const std::string& name, bool busy) {
            EXPECT_EQ(name, items::kItemFormName);
            run.host.calls.push_back(busy ? "busy on" : "busy off");
        });
        form.UserClick("cmdVATCategChange");
        busyAfterwards = form.busy();
        // After a success the form is already unloaded; after a refusal or a failure it is still
        // up and has to be closed.
        if (form.Visible()) form.UserCloseBox();
    });
    EXPECT_EQ(run.host.calls, c.trail);
    EXPECT_FALSE(busyAfterwards);
}

// Choice 1 is the current category, so the check refuses it and no busy change may appear. In the
// other three cases "busy off" comes before "Message": a box is modal, and the wait cursor would
// otherwise stay on while the user reads it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ItemDialogBusy,
    ::testing::Values(BusyCase{"RefusedChoice", 1, 0, false, {"Message"}},
                      BusyCase{"Done", 3, 0, false, {"busy on", "ExecuteSql", "busy off", "Message"}},
                      BusyCase{"FailedStatus", 3, 547, false, {"busy on", "ExecuteSql", "busy off", "Message"}},
                      BusyCase{"RaisedFailure", 3, 0, true, {"busy on", "ExecuteSql raises", "busy off", "Message"}}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

TEST(ItemDialog, APressAfterAFailedUpdateRunsTheSameStatementAgain) {
    DialogRun run;
    // The first two updates fail, one with a positive and one with a negative status, so both
    // signs have to count as failure.
    run.host.statusAt = {{0, 547}, {1, -2}};
    run.Show("12,15", 1, [&](HeadlessForm& form) {
        form.UserChoose("cmbNewVATCateg", 3);
        form.UserClick("cmdVATCategChange");
        EXPECT_TRUE(form.Visible());
        form.UserClick("cmdVATCategChange");
        EXPECT_TRUE(form.Visible());
        // The new choice replaces the target alone: the third statement still has "where
        // vatctgr=1", the category handed over for this show.
        form.UserChoose("cmbNewVATCateg", 0);
        form.UserClick("cmdVATCategChange");
    });
    ASSERT_EQ(run.host.statements.size(), 3u);
    EXPECT_EQ(run.host.statements[0].sql, kUpdate1215);
    EXPECT_EQ(run.host.statements[1].sql, kUpdate1215);
    std::string third = kUpdate1215;
    // The first "=3" in the statement is the category being set, so replacing those two characters
    // turns the expected target into 0 and leaves the rest as it was.
    third.replace(third.find("=3"), 2, "=0");
    EXPECT_EQ(run.host.statements[2].sql, third);
    EXPECT_EQ(run.platform.messages.texts(), (std::vector<std::string>{kUpdateFailed, kUpdateFailed, kDone}));
    EXPECT_EQ(run.shown()[0].flags(), 16);
    EXPECT_EQ(run.shown()[1].flags(), 16);
    EXPECT_EQ(run.shown()[2].flags(), 64);
}

TEST(ItemDialog, EntriesAfterAnEmptyValueListEntryArePositionsNotListPlaces) {
    DialogRun run;
    // The empty places between the commas and at the end give no entry, so three remain. Απαλλαγή
    // has index 3 in the raw text but 2 in the box, and 2 is what reaches the statement.
    run.host.valueLists["SKMaterial.VATCtgr"] = "Υψηλός,,Χαμηλός,Απαλλαγή,";
    run.Show("12,15", 0, [&](HeadlessForm& form) {
        EXPECT_EQ(Entries(form, "cmbNewVATCateg"), (std::vector<std::string>{"Υψηλός", "Χαμηλός", "Απαλλαγή"}));
        form.UserChoose("cmbNewVATCateg", 2);
        form.UserClick("cmdVATCategChange");
    });
    ASSERT_EQ(run.host.statements.size(), 1u);
    EXPECT_EQ(run.host.statements[0].sql.rfind("update material set vatctgr =2 where vatctgr=0 and", 0), 0u);
}

// The Greek guide as a reader sees it: its line breaks as blanks.
std::string GuideText() {
    // Reading word by word reduces any run of blanks and line breaks to one blank, so a quotation
    // wrapped in the guide is still found. If the file can't be opened the result is empty, and
    // the searches in it fail.
    std::ifstream file(std::filesystem::path(QOR_SOURCE_DIR) / "docs" / "guide-el.md", std::ios::binary);
    std::string text, word;
    while (file >> word) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The dialogs' texts that read as typos are the system's as it shows them:
// the guide quotes each letter for letter and says they are meant so, so
// that nobody "fixes" the guide away from the screen or reports them.
TEST(GuideQuotes, SaysTheSystemsOddSpellingsAreItsOwn) {
    const std::string guide = GuideText();
    const struct {
        const char* word;
        std::string text;  // the system's text holding it
    } cases[] = {
        {"Προβλημα", engine::context::kSwitchClient},
        {"τηντροποποίηση", items::message::kUpdateFailed},
    };
    // Where the guide says that the spellings are the system's own. The odd words must be quoted
    // after this place, the full texts anywhere in the guide.
    const std::size_t note = guide.find("όπως τα γράφει η εφαρμογή, μαζί με τα λάθη τους");
    ASSERT_NE(note, std::string::npos);
    for (const auto& c : cases) {
        // Checks the system's text first, so that a spelling changed there is reported as such and
        // not as a missing quotation.
        EXPECT_NE(c.text.find(c.word), std::string::npos) << c.word;
        EXPECT_NE(guide.find(std::string("«") + c.word + "»", note), std::string::npos) << c.word;
        // The contexts begin and end with a blank, which the guide's quotations need not have, so
        // both ends are trimmed before the search.
        std::string quoted = c.text.substr(c.text.find_first_not_of(' '));
        quoted = quoted.substr(0, quoted.find_last_not_of(' ') + 1);
        EXPECT_NE(guide.find(quoted), std::string::npos) << quoted;
    }
}

// A failure the host raises inside a handler: a message with its
// description, and the window stays open.
class RaisedFailure : public ::testing::TestWithParam<bool> {
protected:
    // Raises the same text as a HostFailure or as a plain standard exception; the tests below
    // expect the same box for both.
    [[noreturn]] static void Raise(bool hostFailure, const std::string& what) {
        if (hostFailure) throw HostFailure(what);
        throw std::runtime_error(what);
    }
};

TEST_P(RaisedFailure, InTheUpdateIsReportedAndTheDialogStaysOpen) {
    DialogRun run;
    auto session = std::make_shared<FailingSession>(run.host.session());
    bool fail = true;
    session->onExecute = [&] {
        if (fail) Raise(GetParam(), "connection to the server lost");
    };
    // The dialog has to handle the failure itself; an exception that came out of ShowModal would
    // end up in the caller.
    EXPECT_NO_THROW(run.ShowWith(
        session, "12,15", 1,
        [&](HeadlessForm& form) {
            form.UserChoose("cmbNewVATCateg", 3);
            form.UserClick("cmdVATCategChange");
            EXPECT_TRUE(form.Visible());
            // The choice must survive the failure, because the second press is made without
            // choosing again.
            EXPECT_EQ(form.Find("cmbNewVATCateg").ListIndex(), 3);
            fail = false;
            form.UserClick("cmdVATCategChange");
        }));
    ASSERT_EQ(run.shown().size(), 2u);
    EXPECT_EQ(run.shown()[0].text, std::string(kRunFailed) + "\r\nconnection to the server lost");
    EXPECT_EQ(run.shown()[0].flags(), 16);
    // The Greek guide tells the user what this box means, quoting it as it is shown.
    const std::string firstLine = run.shown()[0].text.substr(0, run.shown()[0].text.find("\r\n"));
    EXPECT_NE(GuideText().find("«" + firstLine + "»"), std::string::npos) << firstLine;
    EXPECT_EQ(run.shown()[1].text, kDone);
    // Two presses but one statement: the first raised before it reached the recording host.
    ASSERT_EQ(run.host.statements.size(), 1u);
    EXPECT_EQ(run.host.statements[0].sql, kUpdate1215);
}

TEST_P(RaisedFailure, InTheLoadIsReportedAndLeavesTheListsAsFarAsTheyGot) {
    DialogRun run;
    auto session = std::make_shared<FailingSession>(run.host.session());
    session->onDictionary = [&](int call) {
        // The current category's list is filled with the first dictionary call and the new one's
        // with the second. Failing the second leaves the current list complete, with entry 1
        // selected, and the new list empty.
        if (call == 2) Raise(GetParam(), "dictionary unavailable");
    };
    bool ran = false;
    EXPECT_NO_THROW(run.ShowWith(
        session, "12,15", 1,
        [&](HeadlessForm& form) {
            ran = true;
            EXPECT_EQ(Entries(form, "cmbCurrVATCateg"), kVatCategories);
            EXPECT_EQ(form.Find("cmbCurrVATCateg").ListIndex(), 1);
            EXPECT_EQ(form.Find("cmbNewVATCateg").ListCount(), 0);
            // With an empty list nothing can be chosen, so the press meets the ordinary refusal
            // and sends no statement.
            form.UserClick("cmdVATCategChange");
            form.UserCloseBox();
        }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(run.platform.messages.texts(),
              (std::vector<std::string>{std::string(kLoadFailed) + "\r\ndictionary unavailable", kChooseAnother}));
    EXPECT_EQ(run.shown()[0].flags(), 16);
    EXPECT_TRUE(run.host.statements.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RaisedFailure, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "HostFailure" : "StdException");
});

// A null session is treated as a failed load: the window still opens, with an empty list, and one
// box reports it. Just the beginning of its text is compared, as the description after the line
// break is not fixed here.
TEST(ItemDialog, WithoutASessionReportsInsteadOfFailing) {
    DialogRun run;
    EXPECT_NO_THROW(run.ShowWith(nullptr, "12,15", 1, [](HeadlessForm& form) {
        EXPECT_EQ(form.Find("cmbCurrVATCateg").ListCount(), 0);
        form.UserCloseBox();
    }));
    ASSERT_EQ(run.shown().size(), 1u);
    EXPECT_EQ(run.shown()[0].text.rfind(std::string(kLoadFailed) + "\r\n", 0), 0u) << run.shown()[0].text;
    EXPECT_EQ(run.shown()[0].flags(), 16);
}

// Three shows of one component: closed without a press, then 1 to 3 for keys 12,15, then 3 to 0
// for key 20. The last must not see anything left over from the second.
TEST(ItemDialog, EachShowLoadsAfreshAndUsesTheValuesHandedOverForIt) {
    DialogRun run;
    run.Show("12,15", 1, [](HeadlessForm& form) { form.UserCloseBox(); });
    run.Show("12,15", 1, [](HeadlessForm& form) {
        form.UserChoose("cmbNewVATCateg", 3);
        form.UserClick("cmdVATCategChange");
    });
    run.Show("20", 3, [](HeadlessForm& form) {
        // Four entries and not eight: the lists are filled anew, not added to. The choice of 3
        // made in the show before is gone as well.
        EXPECT_EQ(form.Find("cmbNewVATCateg").ListCount(), 4);
        EXPECT_EQ(form.Find("cmbNewVATCateg").ListIndex(), -1);
        EXPECT_EQ(form.Find("cmbCurrVATCateg").ListIndex(), 3);
        form.UserChoose("cmbNewVATCateg", 0);
        form.UserClick("cmdVATCategChange");
    });
    ASSERT_EQ(run.host.statements.size(), 2u);
    EXPECT_EQ(run.host.statements[0].sql, kUpdate1215);
    EXPECT_EQ(run.host.statements[1].sql,
              "update material set vatctgr =0 where vatctgr=3 and aa in (select aa from material where aa in (20) union "
              "select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in (20 ) "
              "and mg.GrGuide=1)");
    // A script still waiting would mean that one of the shows did not open the window.
    EXPECT_EQ(run.platform.forms.pendingScripts(), 0u);
}

// The whole item procedure as the host drives it: the entry method, its
// checks, the real dialog on the headless forms, the user's choice.
TEST(ItemProcedure, RunsFromTheEntryMethodToTheUpdate) {
    DialogRun run;
    clsMain main(run.component);
    // The answers are used in the order they are queued: the first says how many different
    // categories the selection has, the second which one it is. Here that is one category with
    // code 1, shown as Χαμηλός.
    run.host.queries.push_back(ScriptedQuery{0, false, Value(1)});
    run.host.queries.push_back(ScriptedQuery{0, false, Value(1)});
    run.platform.forms.WhenShown(items::kItemFormName, [](HeadlessForm& form) {
        EXPECT_EQ(form.Find("cmbCurrVATCateg").Text(), "Χαμηλός");
        form.UserChoose("cmbNewVATCateg", 1);
        form.UserClick("cmdVATCategChange");  // the current category
        form.UserChoose("cmbNewVATCateg", 3);
        form.UserClick("cmdVATCategChange");
    });
    EXPECT_EQ(main.UpdateVATCateg(run.host.session(), run.host.iterator(), nullptr), 0);
    EXPECT_EQ(run.host.queryTexts,
              (std::vector<std::string>{"select count(1) from (select distinct vatctgr from material where aa in (12,15)) s",
                                        "select vatctgr from material where aa in (12,15) and ROWNUM = 1 "}));
    EXPECT_EQ(run.host.sqlTexts(), std::vector<std::string>{kUpdate1215});
    EXPECT_EQ(run.platform.messages.texts(), (std::vector<std::string>{kChooseAnother, kDone}));
    EXPECT_EQ(run.platform.forms.pendingScripts(), 0u);

    // A second call with a selection in two categories shows no dialog (no
    // script is queued: a show would fail the call).
    run.host.queries.push_back(ScriptedQuery{0, false, Value(2)});
    // The result is 0 here as well: the user learns of the refusal from the box, not the host from
    // the return value.
    EXPECT_EQ(main.UpdateVATCateg(run.host.session(), run.host.iterator(), nullptr), 0);
    EXPECT_EQ(run.platform.messages.texts().back(),
              "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία");
    // Still the one statement of the first call, as the host records across both.
    EXPECT_EQ(run.host.statements.size(), 1u);
}

TEST(ItemProcedure, ClosingTheWindowChangesNothing) {
    DialogRun run;
    clsMain main(run.component);
    run.host.selectedKeys = "select aa from material where aa>100";
    // With this database kind the query for the current category is written with "top 1", where
    // the test above gets "ROWNUM = 1".
    run.host.databaseKind = 1;
    // A count of 0 does not stop the procedure: the second query is still made and the dialog
    // still opens.
    run.host.queries.push_back(ScriptedQuery{0, false, Value(0)});
    run.host.queries.push_back(ScriptedQuery{0, false, Value(2)});
    run.platform.forms.WhenShown(items::kItemFormName, [](HeadlessForm& form) {
        // A choice alone changes nothing; without a press of the button, closing leaves no
        // statement and shows no box.
        form.UserChoose("cmbNewVATCateg", 0);
        form.UserCloseBox();
    });
    EXPECT_EQ(main.UpdateVATCateg(run.host.session(), run.host.iterator(), nullptr), 0);
    EXPECT_EQ(run.host.queryTexts[1],
              "select top 1 vatctgr from material where aa in (select aa from material where aa>100)");
    EXPECT_TRUE(run.host.statements.empty());
    EXPECT_TRUE(run.shown().empty());
}

}  // namespace
}  // namespace qor
