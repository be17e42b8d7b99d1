/*
 * Runs the entry methods of clsMain against a recording host and checks who gets past the rights
 * gate and what happens to the dialogs behind it. EntryFixture wires the host, headless platform
 * parts and LoggingFactory into a Component, and Call picks the entry method by name. The dialogs
 * write to one shared DialogLog, so a test reads the order of session, keys, category and show
 * from a single list. Further tests cover a null session and the two engine methods, which run
 * without the gate.
 */
#include <gtest/gtest.h>

#include "addin/clsMain.h"
#include "headless/headless_forms.h"
#include "headless/scripted_messages.h"
#include "support/memory_journal.h"
#include "support/recording_host.h"

namespace qor {
namespace {

using testing::RecordingHost;

// Dialogs that only record what the entry methods did with them: this test
// is about the gate and the one-instance rule, not the dialogs.
struct DialogLog {
    // Entries have the form name, dot, call, such as "Item.PKs(12,15)". The rights test cuts at
    // the first dot, so a dialog name must not contain one.
    std::vector<std::string> events;
    // Counted in the dialog constructor across the different kinds, so a dialog that is reused
    // does not raise it.
    int created = 0;
};

// Derives from the item dialog interface so that one class can stand behind the three factory
// methods; for the restore and new VAT dialogs it is returned as a plain SessionDialog.
class LoggingDialog : public ItemVatDialog {
public:
    LoggingDialog(DialogLog& log, std::string name) : log_(log), name_(std::move(name)) { ++log_.created; }
    void SetUISession(std::shared_ptr<HostSession> s) override {
        // A null session leaves a "(null)" mark, so an expected entry of plain "NewVat.UISession"
        // also proves that a real session arrived.
        log_.events.push_back(name_ + ".UISession" + (s ? "" : "(null)"));
    }
    void ShowModal() override { log_.events.push_back(name_ + ".Show"); }
    void SetSelectedPKs(const std::string& k) override { log_.events.push_back(name_ + ".PKs(" + k + ")"); }
    void SetCurrVATCateg(int16_t c) override { log_.events.push_back(name_ + ".Categ(" + std::to_string(c) + ")"); }

private:
    DialogLog& log_;
    std::string name_;
};

class LoggingFactory : public DialogFactory {
public:
    explicit LoggingFactory(DialogLog& log) : log_(log) {}
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component&) override {
        return std::make_unique<LoggingDialog>(log_, "Restore");
    }
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component&) override {
        return std::make_unique<LoggingDialog>(log_, "NewVat");
    }
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component&) override {
        return std::make_unique<LoggingDialog>(log_, "Item");
    }

private:
    DialogLog& log_;
};

// A profile with nothing stored: reads give back the caller's default and writes report failure,
// so no settings on the machine can influence a test. One object fills both the profile and the
// number format place in Platform.
class NoProfile : public settings::ProfileStore, public settings::NumberFormatPort {
public:
    std::string GetString(const std::string&, const std::string&, const std::string& d, std::size_t,
                          const std::string&) override {
        return d;
    }
    bool WriteString(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    std::string ComponentFolder() override { return "."; }
    settings::NumberFormat UserFormat() override { return {}; }
};

// Members are built in the order they are declared, and the later initialisers use the earlier
// members: the factory needs the log, the component needs the platform parts and the factory, and
// main needs the component. Keep that order when adding a member.
struct EntryFixture {
    RecordingHost host;
    DialogLog log;
    LoggingFactory factory{log};
    headless::HeadlessBackend forms;
    headless::ScriptedMessageBoxes messages;
    NoProfile profile;
    testing::MemoryJournal journal;
    Component component{Platform{forms, messages, profile, profile, journal}, factory};
    clsMain main{component};

    EntryFixture() {
        // A selection that passes the item check: one category, code 2.
        host.queries = {{0, false, Value(1)}, {0, false, Value(2)}};
    }

    // A name that matches neither comparison runs UpdateVATCateg, so a further entry method needs
    // its own line before the last return.
    int32_t Call(const std::string& method) {
        if (method == "ERPDoActions") return main.ERPDoActions(host.session());
        if (method == "NewVATApply") return main.NewVATApply(host.session());
        return main.UpdateVATCateg(host.session(), host.iterator(), host.lockedObject());
    }
};

const char* const kRefusal = "Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.";

// One row of the gate table: what the host answers for level and administrator, whether the dialog
// may open, and which of the two questions the gate is expected to put to the host.
struct RightsCase {
    const char* method;
    int32_t level;
    int16_t admin;
    bool allowed;
    bool asksLevel;
    bool asksAdmin;
};

class EntryRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(EntryRights, GateAndRefusal) {
    const RightsCase& c = GetParam();
    EntryFixture f;
    f.host.sessionLevel = c.level;
    f.host.isAdmin = c.admin;
    EXPECT_EQ(f.Call(c.method), 0);
    // Checked before the split into allowed and refused, because the session is stored even when
    // the call is then refused.
    EXPECT_EQ(f.main.m_Session, f.host.session());
    // The counts pin down short-circuiting: a question that is not needed must not be asked, and
    // one that is needed is asked exactly once.
    EXPECT_EQ(f.host.countCalls("SessionLevel"), c.asksLevel ? 1 : 0);
    EXPECT_EQ(f.host.countCalls("IsAdmin"), c.asksAdmin ? 1 : 0);
    if (c.allowed) {
        EXPECT_TRUE(f.messages.shown().empty());
        ASSERT_FALSE(f.log.events.empty());
        // Cuts off the dialog name, so "Restore.Show" and "Item.Show" both compare as ".Show". It
        // must be the last event, with nothing done to the dialog after showing it.
        EXPECT_EQ(f.log.events.back().substr(f.log.events.back().find('.')), ".Show");
    } else {
        ASSERT_EQ(f.messages.shown().size(), 1u);
        const ui::Message& m = f.messages.shown()[0];
        EXPECT_EQ(m.text, kRefusal);
        EXPECT_EQ(m.shownTitle(), "QorSwitchTAXCategory");
        EXPECT_EQ(m.flags(), 0);
        EXPECT_TRUE(f.log.events.empty());
        // A refusal has to come before the selection check, which would otherwise have sent its
        // count query by now.
        EXPECT_TRUE(f.host.queryTexts.empty());
    }
}

// Levels 502 and 503 lie on either side of the bound: 503 passes and 502 does not. Administrator
// values -1 and 1 both pass, so nonzero counts as true. The lowest 32-bit level is written as a
// subtraction because 2147483648 does not fit in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    LevelAndAdministrator, EntryRights,
    ::testing::Values(
        // The restore entry asks only IsAdmin, whatever the level.
        RightsCase{"ERPDoActions", 502, -1, true, false, true}, RightsCase{"ERPDoActions", 503, -1, true, false, true},
        RightsCase{"ERPDoActions", 502, 0, false, false, true}, RightsCase{"ERPDoActions", 503, 0, false, false, true},
        // The other two ask the level first and IsAdmin only when it passes.
        RightsCase{"NewVATApply", 502, -1, false, true, false}, RightsCase{"NewVATApply", 503, -1, true, true, true},
        RightsCase{"NewVATApply", 502, 0, false, true, false}, RightsCase{"NewVATApply", 503, 0, false, true, true},
        RightsCase{"NewVATApply", 503, 1, true, true, true}, RightsCase{"NewVATApply", -2147483647 - 1, -1, false, true, false},
        RightsCase{"UpdateVATCateg", 502, -1, false, true, false}, RightsCase{"UpdateVATCateg", 503, -1, true, true, true},
        RightsCase{"UpdateVATCateg", 502, 0, false, true, false}, RightsCase{"UpdateVATCateg", 503, 0, false, true, true}),
    [](const auto& info) {
        // GoogleTest names must be unique and cannot hold a minus sign, so a negative level
        // becomes 0 and administrator -1 and 1 become 1 and 2. Level 503 with administrator 1 ends
        // in "_level503_admin2". A second negative level for the same method and administrator
        // value would clash.
        return std::string(info.param.method) + "_level" + std::to_string(info.param.level < 0 ? 0 : info.param.level) +
               (info.param.admin ? "_admin" + std::to_string(info.param.admin < 0 ? 1 : 2) : "_user");
    });

TEST(EntryMethods, EachDialogIsCreatedOnceAndShownOnEveryCall) {
    EntryFixture f;
    EXPECT_EQ(f.Call("NewVATApply"), 0);
    EXPECT_EQ(f.Call("NewVATApply"), 0);
    EXPECT_EQ(f.Call("ERPDoActions"), 0);
    EXPECT_EQ(f.Call("ERPDoActions"), 0);
    // Four calls but two constructions, one for each kind of dialog used. The event list below
    // shows that a reused dialog is still given the session again before it is shown.
    EXPECT_EQ(f.log.created, 2);
    const std::vector<std::string> expected{"NewVat.UISession", "NewVat.Show",  "NewVat.UISession", "NewVat.Show",
                                            "Restore.UISession", "Restore.Show", "Restore.UISession", "Restore.Show"};
    EXPECT_EQ(f.log.events, expected);
}

TEST(EntryMethods, ItemDialogGetsSessionKeysAndCategoryInThatOrder) {
    EntryFixture f;
    f.host.selectedKeys = "12,15";
    EXPECT_EQ(f.Call("UpdateVATCateg"), 0);
    const std::vector<std::string> expected{"Item.UISession", "Item.PKs(12,15)", "Item.Categ(2)", "Item.Show"};
    EXPECT_EQ(f.log.events, expected);
}

TEST(EntryMethods, NullSessionFailsAtItsFirstUse) {
    EntryFixture f;
    EXPECT_THROW(f.main.ERPDoActions(nullptr), HostFailure);
    EXPECT_THROW(f.main.NewVATApply(nullptr), HostFailure);
    EXPECT_THROW(f.main.UpdateVATCateg(nullptr, f.host.iterator(), nullptr), HostFailure);
    // A dialog that had been handed the null session would have logged "UISession(null)", so an
    // empty list shows that the failure came earlier.
    EXPECT_TRUE(f.log.events.empty());
}

TEST(EntryMethods, EngineMethodsMakeNoRightsCheck) {
    EntryFixture f;
    // With these answers an entry method would refuse, so the zero results below cannot come from
    // sufficient rights.
    f.host.sessionLevel = 0;
    f.host.isAdmin = 0;
    auto locked = f.host.lockedObject();
    std::string error;
    int16_t newCat = 5, toNewCat = 0, oldCat = 0, toOldCat = 10;
    EXPECT_EQ(f.main.ExecuteSwitch(newCat, toNewCat, oldCat, toOldCat, *locked, error), 0);
    ValueArray rates;
    rates.elements = {Value(24.0)};
    int16_t existing = 0, old = 10;
    EXPECT_EQ(f.main.ExecuteTaxTransfer(Value(rates), existing, old, *locked, error), 0);
    EXPECT_EQ(f.host.countCalls("SessionLevel") + f.host.countCalls("IsAdmin"), 0);
    EXPECT_TRUE(f.messages.shown().empty());
    // Both runs add to the same list, so 23 is the total for the two together, and a change in the
    // number of statements of either one shows up here.
    EXPECT_EQ(f.host.statements.size(), 16u + 7u);
}

}  // namespace
}  // namespace qor
