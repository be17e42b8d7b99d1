// The walk-through's script: a refusal, the typical run of the new VAT
// rates (the defaults of the settings file, old-rates categories 10 and
// 11), a restore of categories, and a change of the items' VAT category.
#include "driver/user_input.h"
#include "driver/wait_until.h"
#include "driver/window_search.h"
#include "host_adapters/wide_text.h"
#include "main_window.h"
#include "night_order.h"
#include "walkthrough.h"

namespace qor::demo {
namespace {

using win32::Utf8ToWide;
using win32::WideToUtf8;

// The add-in's controls, found by the names their forms give them.
HWND Control(HWND form, const char* name) { return win32::driver::FindControlByName(form, name); }

constexpr char kRefusal[] = "Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.";
// Both the new-rates step and the restore step wait for this text; the items step ends with
// another message and spells it out itself.
constexpr char kSuccess[] = "Η μετατροπή ολοκληρώθηκε επιτυχώς";

std::string Quote(const std::wstring& text) { return "\"" + WideToUtf8(text) + "\""; }

// A step's line for a dialog that was waited for, with what was seen instead when it did not come.
std::string Shown(const DialogDriver& d, const std::string& step) {
    // Call this only after the wait has returned, since it reads what the driver then holds in
    // Missed(). When that is empty, the step's own words go to the log unchanged.
    return d.Missed().empty() ? step : step + ": " + d.Missed();
}

// Waits until the combo box shows the entry chosen at position and its form has
// handled the choice it was told of.
bool Chosen(HWND combo, int position) {
    // Settle runs only once the position matches. The combo box must be a direct child of its
    // form, because GetParent has to give the window that handles the choice.
    return win32::driver::WaitUntil([&] { return DialogDriver::ChosenPosition(combo) == position; }) &&
           win32::driver::Settle(GetParent(combo));
}

// The host's window is enabled again after a procedure and has drawn itself.
bool HostIdle(Walkthrough& walk) {
    // Enabled comes first: a window that owns a modal dialog stays disabled until the dialog ends,
    // and only then is it worth waiting for it to draw.
    return walk.driver().WaitUntilEnabled(walk.host()) && win32::driver::Settle(walk.host());
}

// Presses a button of the host's window.
void HostButton(Walkthrough& walk, int id) { DialogDriver::Click(GetDlgItem(walk.host(), id)); }

void SetCheck(Walkthrough& walk, int id, bool on) {
    // BM_SETCHECK changes the mark without sending the host a click notification. SendMessageW
    // returns after the box has handled it, so the new state is in place before the next button is
    // pressed.
    SendMessageW(GetDlgItem(walk.host(), id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Waits for a message box, photographs it and presses a button; false when it did not come.
bool Message(Walkthrough& walk, const std::string& text, const wchar_t* shot, int button, const std::string& step) {
    // The text is UTF-8, as in the literals of this script, and is widened for the driver; button
    // is a message box id such as IDOK or IDYES.
    const SeenMessage box = walk.driver().WaitForMessage(Utf8ToWide(text));
    if (!walk.Check(box.window != nullptr, step + ": " + (box.window ? Quote(box.text) : Quote(Utf8ToWide(text)) +
                                                                       " did not come; " + walk.driver().Missed())))
        return false;
    // The picture is taken before the answer, which closes the box. A failed screenshot is only
    // recorded: returning here would leave the box open and the procedure waiting behind it.
    walk.Check(walk.driver().Screenshot(shot, box.window), std::string("screenshot ") + WideToUtf8(shot));
    walk.driver().Answer(box, button);
    return true;
}

bool Refusal(Walkthrough& walk) {
    walk.Log("# A user without administrator rights");
    // The right is taken away for this step alone and given back at its end, because the next step
    // presses the same button and needs to get past the refusal.
    SetCheck(walk, kAdminId, false);
    HostButton(walk, kNewVatId);
    if (!Message(walk, kRefusal, L"02-refusal", IDOK, "the refusal is shown")) return false;
    // The refused call also ends as a NewVatRates procedure. Its outcome is awaited here so that
    // the wait in the next step is for that step's own run.
    if (!walk.WaitForProcedure(Procedure::NewVatRates, "refusal")) return false;
    SetCheck(walk, kAdminId, true);
    return true;
}

// Only a missing dialog, a missing message or a procedure that did not end well stops this step.
// The other checks record their result and let the script go on.
bool NewVatRates(Walkthrough& walk) {
    walk.Log("# New VAT rates: the defaults of the settings file, old rates to categories 10 and 11");
    DialogDriver& d = walk.driver();
    HostButton(walk, kNewVatId);
    HWND form = d.WaitForWindow(Utf8ToWide("Διαδικασία εφαρμογής νέων Συντελεστών ΦΠΑ"));
    if (!walk.Check(form != nullptr, Shown(d, "the new VAT rates dialog is shown"))) return false;
    // The two arrays run in parallel: index 0 pairs 23 with TxtNewVatNormalHigh, index 3 pairs 16
    // with TxtNewVatRedHigh. An entry added to one needs its partner in the other and a new loop
    // bound.
    const wchar_t* const defaults[] = {L"23", L"13", L"6", L"16", L"9", L"4"};
    const char* const boxes[] = {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow",
                                 "TxtNewVatRedHigh",    "TxtNewVatRedLow",    "TxtNewVatRedVLow"};
    for (int i = 0; i < 6; ++i) {
        // The comparison is on the text, not the number, so a box that showed "23,0" would fail
        // against "23".
        const std::wstring text = DialogDriver::TextOf(Control(form, boxes[i]));
        walk.Check(text == defaults[i], "rate box " + std::to_string(i + 1) + " holds the default " +
                                            WideToUtf8(defaults[i]) + " (" + Quote(text) + ")");
    }
    walk.Check(DialogDriver::ChosenPosition(Control(form, "IDC_OLD_NORMAL")) == 0 &&
                   DialogDriver::ChosenPosition(Control(form, "IDC_OLD_REDUCED")) == 1,
               "the existing categories are 0 and 1");
    DialogDriver::Choose(Control(form, "IDC_NEW_NORMAL"), 10);
    DialogDriver::Choose(Control(form, "IDC_NEW_REDUCED"), 11);
    // Both boxes are checked after both choices, so a form that changed the first while handling
    // the second is noticed here, before Execute is pressed.
    walk.Check(Chosen(Control(form, "IDC_NEW_NORMAL"), 10) && Chosen(Control(form, "IDC_NEW_REDUCED"), 11),
               "old-rates categories 10 (" +
                   WideToUtf8(DialogDriver::ComboEntry(Control(form, "IDC_NEW_NORMAL"), 10)) + ") and 11 chosen");
    walk.Check(d.Screenshot(L"03-new-vat-rates", form), "screenshot 03-new-vat-rates");
    DialogDriver::Click(Control(form, "ID_EXECUTE"));
    if (!Message(walk, "Προσοχή. Κατά την εκτέλεση της διαδικασίας", L"04-new-vat-confirm", IDYES,
                 "the confirmation is asked and answered Yes"))
        return false;
    if (!Message(walk, kSuccess, L"05-new-vat-success", IDOK, "success")) return false;
    // The form is still open after the success message. It is closed here before the wait below,
    // which expects the procedure to end.
    DialogDriver::Click(Control(form, "ID_CANCEL"));
    if (!walk.WaitForProcedure(Procedure::NewVatRates, "new VAT rates")) return false;
    walk.Check(HostIdle(walk), "the host's window takes the user again");
    walk.Check(d.Screenshot(L"06-host-after-new-rates", walk.host()), "screenshot 06-host-after-new-rates");
    return true;
}

bool RestoreCategories(Walkthrough& walk) {
    walk.Log("# Restore: category 5 (prepared new rates) becomes 0, the rows of 0 move to 9");
    DialogDriver& d = walk.driver();
    HostButton(walk, kRestoreId);
    HWND form = d.WaitForWindow(Utf8ToWide("Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ"));
    if (!walk.Check(form != nullptr, Shown(d, "the restore dialog is shown"))) return false;
    // Positions count from 0. The first two defaults are kept as they stand and only IDC_TRANSIT
    // is changed, so a wrong default here means the restore runs on other categories than the
    // log's heading says.
    walk.Check(DialogDriver::ChosenPosition(Control(form, "IDC_NEW_NORMAL")) == 5 &&
                   DialogDriver::ChosenPosition(Control(form, "IDC_OLD_NORMAL")) == 0 &&
                   DialogDriver::ChosenPosition(Control(form, "IDC_TRANSIT")) == 10,
               "the defaults are 5, 0 and 10");
    // Category 10 holds the old rates of the changeover just made.
    DialogDriver::Choose(Control(form, "IDC_TRANSIT"), 9);
    walk.Check(Chosen(Control(form, "IDC_TRANSIT"), 9), "category 9 chosen for the old rates");
    walk.Check(d.Screenshot(L"07-restore", form), "screenshot 07-restore");
    DialogDriver::Click(Control(form, "ID_EXECUTE"));
    if (!Message(walk, "Προσοχή. Κατά την εκτέλεση του utility", L"08-restore-confirm", IDYES,
                 "the confirmation is asked and answered Yes"))
        return false;
    if (!Message(walk, kSuccess, L"09-restore-success", IDOK, "success")) return false;
    DialogDriver::Click(Control(form, "ID_CANCEL"));
    // The step returns without waiting for the host's window to be enabled; the items step does
    // that before it touches the list.
    return walk.WaitForProcedure(Procedure::RestoreCategories, "restore");
}

bool ItemVatCategory(Walkthrough& walk) {
    walk.Log("# Items: the group ΟΜ-ΓΑΛ and the item ΕΙΔ-101 (reduced) become super-reduced");
    DialogDriver& d = walk.driver();
    // Unlike the same check at the end of the other steps, this one stops the step: the rows are
    // selected in the host's own window, which must be taking input.
    if (!walk.Check(HostIdle(walk), "the host's window takes the user again")) return false;
    const int selected =
        DialogDriver::SelectRows(GetDlgItem(walk.host(), kItemsId), {Utf8ToWide("ΟΜ-ΓΑΛ"), Utf8ToWide("ΕΙΔ-101")});
    // Any count but 2 ends the step before the dialog opens, so the category change is not started
    // on a partial selection.
    if (!walk.Check(selected == 2, "two rows selected in the item list")) return false;
    win32::driver::Settle(walk.host());
    walk.Check(d.Screenshot(L"10-host-items-selected", walk.host()), "screenshot 10-host-items-selected");
    HostButton(walk, kItemVatId);
    HWND form = d.WaitForWindow(Utf8ToWide("Μεταβολή κατηγορίας ΦΠΑ ειδών"));
    if (!walk.Check(form != nullptr, Shown(d, "the item VAT category dialog is shown"))) return false;
    const std::wstring current = DialogDriver::TextOf(Control(form, "cmbCurrVATCateg"));
    walk.Check(current == Utf8ToWide("Μειωμένος"), "the current category reads " + Quote(current));
    DialogDriver::Choose(Control(form, "cmbNewVATCateg"), 2);
    walk.Check(Chosen(Control(form, "cmbNewVATCateg"), 2),
               "the new category \"Υπερμειωμένος\" chosen");
    walk.Check(d.Screenshot(L"11-item-vat", form), "screenshot 11-item-vat");
    DialogDriver::Click(Control(form, "cmdVATCategChange"));
    // This dialog asks for no confirmation, and no Cancel follows: once the success message is
    // answered, the procedure is expected to end by itself.
    if (!Message(walk, "Η διαδικασία ολοκληρώθηκε επιτυχώς", L"12-item-success", IDOK, "success")) return false;
    if (!walk.WaitForProcedure(Procedure::ItemVatCategory, "item VAT category")) return false;
    walk.Check(HostIdle(walk), "the host's window takes the user again");
    walk.Check(d.Screenshot(L"13-host-at-the-end", walk.host()), "screenshot 13-host-at-the-end");
    return true;
}

}  // namespace

// The order matters: the restore relies on the categories the new-rates step filled, and the first
// step that returns false keeps the later ones from running. True means the script reached its
// end, not that every check passed, since many results are recorded without being returned.
bool RunWalkthroughSteps(Walkthrough& walk) {
    DialogDriver& d = walk.driver();
    if (!walk.Check(HostIdle(walk), "the host's window is up and takes the user")) return false;
    if (!walk.Check(d.Screenshot(L"01-host", walk.host()), "screenshot 01-host")) return false;
    return Refusal(walk) && GuardedRun(walk, "night-1-newvat", NewVatRates) &&
           GuardedRun(walk, "night-2-restore", RestoreCategories) && GuardedRun(walk, "night-3-items", ItemVatCategory);
}

}  // namespace qor::demo
