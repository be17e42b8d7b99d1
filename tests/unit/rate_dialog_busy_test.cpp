// When the two rate-change dialogs show the wait cursor: from the Yes of the
// confirmation, over every host call of the run, until the first message
// that follows it, which the user reads with the arrow.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "addin/clsMain.h"
#include "support/dialog_rig.h"

namespace qor::dialogs {
namespace {

using headless::HeadlessForm;
using testing::DialogRig;

// The texts of the boxes are compared whole, line breaks included, so a change of wording in a
// dialog must be made here too.
const std::string kRestoreConfirmation =
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;";
const std::string kNewVatConfirmation =
    "Προσοχή. Κατά την εκτέλεση της διαδικασίας δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να ξεκινήσει η εκτέλεση;";
const std::string kSuccess = "Η μετατροπή ολοκληρώθηκε επιτυχώς";

enum class Dialog { Restore, NewVat };

struct BusyCase {
    const char* name;
    Dialog dialog;
    // Left empty when a case needs nothing but the default rig.
    std::function<void(DialogRig&)> arrange;
    // Host calls, busy changes and boxes in order from the click on
    // Εκτέλεση; a run of equal entries is written once, and the reads of the
    // session and the database kind between the statements, and the worker's
    // release of its session (whose place the unit-of-work tests assert), are
    // left out.
    std::vector<std::string> trail;
};

// What the host is asked for before the first statement. The same list serves both dialogs.
const std::vector<std::string> kOpen = {"OpenDataSet(IntRate||1 = 0|)", "DataSet.BusinessObject",
                                        "BusinessObject.OpenLockedSet", "LockedSet.BusinessObject"};
// The trails put these after the closing message: the host's objects are let go only once the user
// has read it.
const std::vector<std::string> kRelease = {"~LockedObj", "~DataSet", "~BusinessObject", "~LockedSet"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An entry is left out before it is compared with the last one kept, so ExecuteSql, DatabaseKind,
// ExecuteSql becomes a single ExecuteSql. A trail therefore tells the order of the steps, not how
// many statements ran.
std::vector<std::string> Collapsed(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& e : entries)
        if (e != "LockedObj.Session" && e != "~LockedObj.Session" && e != "DatabaseKind" &&
            (out.empty() || out.back() != e))
            out.push_back(e);
    return out;
}

// The prefix keeps a message apart from the host calls and busy changes that share its list.
std::string Box(const std::string& text) { return "box: " + text; }

class RateDialogBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(RateDialogBusy, WaitCursorSpansTheRunUpToItsFirstMessage) {
    const BusyCase& c = GetParam();
    DialogRig rig;
    // Written before the case's own arrangement, which may replace it: NewVatRefusedInput puts a
    // VatHigh of 0 in its place.
    rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n");
    clsMain entry{rig.component};
    if (c.arrange) c.arrange(rig);
    // Starts as true so that the last expectation fails if the form is never shown and nothing
    // sets it.
    bool busyAtTheEnd = true;
    const char* form = c.dialog == Dialog::Restore ? "IDD_MAINFORM" : "NewVATApplyFrm";
    // Set before the entry point is called, since the dialog is shown, driven and closed within
    // that call.
    rig.forms.WhenShown(form, [&](HeadlessForm& f) {
        // The category for the old rates is chosen only where the control can be used, as a user
        // could.
        if (c.dialog == Dialog::NewVat && f.control("IDC_NEW_NORMAL").Enabled()) f.UserChoose("IDC_NEW_NORMAL", 10);
        // Drops what the host was asked while the dialog opened, so the trail begins at the click.
        rig.host.calls.clear();
        // Busy changes and messages go into the host's own list of calls. One list is what gives
        // their order among each other, such as busy off after CommitWork and before the box.
        rig.forms.OnBusyChange([&](const std::string& name, bool busy) {
            EXPECT_EQ(name, form);
            rig.host.calls.push_back(busy ? "busy on" : "busy off");
        });
        rig.messages.OnShow([&](const ui::Message& m) { rig.host.calls.push_back(Box(m.text)); });
        f.UserClick("ID_EXECUTE");
        // Read before the cancel, so it tells how the run left the form and not how closing did.
        busyAtTheEnd = f.busy();
        f.UserClick("ID_CANCEL");
    });
    if (c.dialog == Dialog::Restore)
        entry.ERPDoActions(rig.host.session());
    else
        entry.NewVATApply(rig.host.session());
    // Compared after the entry point has returned, so the releases that follow the last message
    // are in the list.
    EXPECT_EQ(Collapsed(rig.host.calls), c.trail);
    // The trail shows changes only; this asks the form itself, which matters where no change is
    // expected, as after a No.
    EXPECT_FALSE(busyAtTheEnd);
}

// The space at the start belongs to the expected text, and the 7 at its end is the status that
// RestoreStatusRollsBack has the host return.
const std::string kRestoreFailure =
    " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία κανονική. (7)";

// In each run that starts, busy goes off after the commit or the rollback and before the message.
// A commit that raises is still followed by a rollback, so CommitWork and RollbackWork both stand
// in that trail. With a No at the confirmation, or rates that are refused, the trail is one box:
// no cursor change and no host call. The refusal comes before the confirmation is asked.
INSTANTIATE_TEST_SUITE_P(
    Runs, RateDialogBusy,
    ::testing::Values(
        BusyCase{"RestoreCommitted", Dialog::Restore, {},
                 Join({{Box(kRestoreConfirmation), "busy on"}, kOpen, {"ExecuteSql", "CommitWork", "busy off"},
                       {Box(kSuccess)}, kRelease})},
        BusyCase{"RestoreStatusRollsBack", Dialog::Restore, [](DialogRig& r) { r.host.statusAt[2] = 7; },
                 Join({{Box(kRestoreConfirmation), "busy on"}, kOpen, {"ExecuteSql", "RollbackWork", "busy off"},
                       {Box(kRestoreFailure)}, kRelease})},
        BusyCase{"RestoreRaisedFailure", Dialog::Restore, [](DialogRig& r) { r.host.throwAt = 1; },
                 Join({{Box(kRestoreConfirmation), "busy on"}, kOpen, {"ExecuteSql", "RollbackWork", "busy off"},
                       {Box("Η εκτέλεση διακόπηκε από σφάλμα της εφαρμογής: the host failed at statement 1\r\n"
                            "Οι αλλαγές της εκτέλεσης αναιρέθηκαν.")},
                       kRelease})},
        BusyCase{"RestoreNoAtTheConfirmation", Dialog::Restore,
                 [](DialogRig& r) { r.messages.QueueAnswer(ui::Answer::No); }, {Box(kRestoreConfirmation)}},
        BusyCase{"NewVatCommitted", Dialog::NewVat, {},
                 Join({{Box(kNewVatConfirmation), "busy on"}, kOpen, {"ExecuteSql", "CommitWork", "busy off"},
                       {Box(kSuccess)}, kRelease})},
        BusyCase{"NewVatCommitRaises", Dialog::NewVat, [](DialogRig& r) { r.host.raiseOn.insert("CommitWork"); },
                 Join({{Box(kNewVatConfirmation), "busy on"}, kOpen,
                       {"ExecuteSql", "CommitWork", "RollbackWork", "busy off"},
                       {Box("Η εκτέλεση διακόπηκε από σφάλμα της εφαρμογής: the host failed in CommitWork\r\n"
                            "Οι αλλαγές της εκτέλεσης αναιρέθηκαν.")},
                       kRelease})},
        BusyCase{"NewVatRefusedInput", Dialog::NewVat,
                 [](DialogRig& r) { r.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=0\r\n"); },
                 {Box("Πρέπει να οριστεί τουλάχιστον ένα ποσοστό ΦΠΑ")}}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::dialogs
