// NewVATApply driven by a user: the default rates from the settings file
// beside the DLL, both regimes committed; then a failure in the reduced
// regime that takes the normal regime back with it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "driver/message_boxes.h"
#include "driver/user_input.h"
#include "driver/wait_until.h"
#include "driver/window_search.h"
#include "e2e/box_expect.h"
#include "e2e/db_rows.h"
#include "e2e/e2e_context.h"
#include "e2e/night_guard.h"
#include "e2e/entry_calls.h"
#include "e2e/showing.h"
#include "standin/host_objects/host_objects.h"
#include "host_adapters/wide_text.h"

namespace qor::e2e {
namespace {

namespace drv = win32::driver;

// WaitForWindow finds the dialog by this caption in both scenarios, so it has to match the
// window's title exactly as the add-in shows it.
constexpr const char* kCaption = "Διαδικασία εφαρμογής νέων Συντελεστών ΦΠΑ";
// Titles the confirmation and the success message; the refused rate and the failing run are
// expected under kApplicationTitle instead.
constexpr const char* kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
const std::string kConfirmation =
    "Προσοχή. Κατά την εκτέλεση της διαδικασίας δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να ξεκινήσει η εκτέλεση;";
constexpr const char* kSucceeded = "Η μετατροπή ολοκληρώθηκε επιτυχώς";

// Rates by VAT class: 0, 1 and 2 stand for VatHigh, VatLow and VatVLow. The values repeat those
// that WriteSettings puts in the file, because the runs go through with the dialog's defaults; a
// change to one needs the same change in the other.
const std::map<int64_t, double> kNewNormal{{0, 23}, {1, 13}, {2, 6}};
const std::map<int64_t, double> kNewReduced{{0, 16}, {1, 9}, {2, 4}};

// Truncating drops every other section, an [OLDTAXCATEGS] left by an earlier run included, so each
// scenario starts without recorded categories. The stream closes on return, which puts the text on
// disk before the add-in reads it.
void WriteSettings(const Context& context) {
    std::ofstream file(std::filesystem::path(context.IniPath()), std::ios::binary | std::ios::trunc);
    file << "[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n"
            "[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n";
}

std::wstring IniValue(const Context& context, const wchar_t* key) {
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"OLDTAXCATEGS", key, L"<none>", value, 64, context.IniPath().c_str());
    return value;
}

// What a run may change, held by value so that it outlives the session it was read through. rates
// maps a category to its rates by VAT class: 0 and 1 are the existing categories, 10 and 11 the
// ones that receive the old rates.
struct Snapshot {
    std::map<int, std::map<int64_t, double>> rates;
    Categories docs, invPrC, docHdPur;
};

Snapshot Take(standin::StandinSession& db) {
    Snapshot s;
    for (int cat : {0, 1, 10, 11}) s.rates[cat] = RatesOf(db, cat);
    s.docs = CategoriesOf(db, "DocHdSal", "TaxCat");
    s.invPrC = CategoriesOf(db, "InvPrC", "TaxCat");
    s.docHdPur = CategoriesOf(db, "DocHdPur", "TaxCat");
    return s;
}

// Replaces or adds only the classes named in with. A class outside 0 to 2 keeps its earlier rate,
// so the expected map also demands that the run leaves such rates alone.
void Overwrite(std::map<int64_t, double>& rates, const std::map<int64_t, double>& with) {
    for (const auto& [ctgr, rate] : with) rates[ctgr] = rate;
}

// The user's part up to the confirmation: the defaults, one refused rate, the two old-rates categories.
void ChooseOldRatesCategories(Context& context, HWND form, bool firstShowing) {
    auto& checks = context.checks;
    // Only the first showing tries the rate boxes. It must end with 23 back in the high box, since
    // that is the rate the run then applies.
    if (firstShowing) {
        const HWND high = drv::FindControlByName(form, "TxtNewVatNormalHigh");
        const HWND redLow = drv::FindControlByName(form, "TxtNewVatRedLow");
        checks.expect(drv::WindowTextUtf8(high) == "23" && drv::WindowTextUtf8(redLow) == "9",
                      "NewVATApply: the rate boxes show the defaults of the settings file beside the DLL",
                      drv::WindowTextUtf8(high) + " " + drv::WindowTextUtf8(redLow));
        context.Picture(form, "newvat-dialog");
        // A rate out of range is refused when the user leaves the box with Tab: once for
        // the box and once for each of the two re-checks of its regime.
        drv::TypeInto(high, "150");
        drv::PressKey(VK_TAB);
        // Each box has to be answered before the next can come; the picture is taken of the first
        // alone.
        for (int i = 1; i <= 3; ++i)
            MeetBox(context, "NewVATApply: a rate of 150 is refused on leaving its box (" + std::to_string(i) + " of 3)",
                    {"Λανθασμένο ποσοστό ΦΠΑ", kApplicationTitle, 1, 0}, IDOK, i == 1 ? "newvat-refused-rate" : "");
        // The form takes its focus back when it is active again after the last box; once
        // its thread is back in its loop as well, no further message is still to come.
        const bool focusBack = drv::WaitUntil([&] { return drv::FocusOf(form) == high && drv::Settle(form); });
        // Asked again after the wait, so that a fourth message or a focus that has moved on fails
        // here and does not disturb the steps below.
        checks.expect(focusBack && drv::FindMessageBox() == nullptr && drv::FocusOf(form) == high,
                      "NewVATApply: the refused box keeps the focus, with no further message",
                      "focus on \"" + drv::WindowTextUtf8(drv::FocusOf(form)) + "\"" +
                          (drv::FindMessageBox() ? ", a message box shown" : ""));
        // The user types the high rate again and leaves the box with Tab: the leave check passes quietly,
        // which shows as the focus on the next box and no message.
        drv::TypeInto(high, "23");
        drv::PressKey(VK_TAB);
        const HWND next = drv::FindControlByName(form, "TxtNewVatNormalLow");
        const bool movedOn = drv::WaitUntil([&] { return drv::FocusOf(form) == next && drv::Settle(form); });
        checks.expect(movedOn && drv::FindMessageBox() == nullptr && drv::FocusOf(form) == next &&
                          drv::WindowTextUtf8(high) == "23",
                      "NewVATApply: a typed rate of 23 passes the leave check",
                      "focus on \"" + drv::WindowTextUtf8(drv::FocusOf(form)) + "\", " +
                          (drv::FindMessageBox() ? "a message box shown" : "no message box") + ", the box holds \"" +
                          drv::WindowTextUtf8(high) + "\"");
    }
    // Entries are chosen by index, and index 10 is expected to act as category 10: the checks
    // after the run look for the old rates under 10 and 11.
    drv::ChooseEntry(drv::FindControlByName(form, "IDC_NEW_NORMAL"), 10);
    drv::ChooseEntry(drv::FindControlByName(form, "IDC_NEW_REDUCED"), 11);
    // The user leaves these two lists untouched. The expected moves, 0 to 10 and 1 to 11, hold
    // only if they start at 0 and 1.
    checks.expect(drv::SelectedIndex(drv::FindControlByName(form, "IDC_OLD_NORMAL")) == 0 &&
                      drv::SelectedIndex(drv::FindControlByName(form, "IDC_OLD_REDUCED")) == 1,
                  "NewVATApply: the existing categories stand at 0 and 1");
    if (firstShowing) context.Picture(form, "newvat-chosen");
}

// The order matters: the settings file comes before the dialog that reads it, and both the
// snapshot and the guard come before the run they are compared with.
void SuccessfulRun(Context& context) {
    auto& checks = context.checks;
    WriteSettings(context);
    const auto before = Take(*context.Connect("qor_e2e_newvat"));
    NightGuard guard(context, "qor_e2e_newvat", "newvat");
    const auto session = context.Connect("qor_e2e_newvat");
    // The first function runs on this thread and the second on the user's thread. Both capture by
    // reference, which holds because RunShowing joins that thread before it returns.
    const auto outcome = RunShowing([&] { return CallNewVatApply(context, session); }, [&] {
        const HWND form = drv::WaitForWindow(kCaption);
        ChooseOldRatesCategories(context, form, true);
        drv::Click(drv::FindControlByName(form, "ID_EXECUTE"));
        MeetBox(context, "NewVATApply: Εκτέλεση asks for confirmation", {kConfirmation, kRunTitle, 2, 0}, IDYES,
                "newvat-confirmation");
        MeetBox(context, "NewVATApply: the run reports its success", {kSucceeded, kRunTitle, 1, 0}, IDOK,
                "newvat-success");
        // Once the dialog's thread is back in its loop, the run's click has been handled to its end.
        checks.expect(drv::Settle(form) && IsWindowVisible(form) != FALSE,
                      "NewVATApply: the dialog stays open after the run");
        // The entry method returns only once the dialog has gone. Without this click the showing
        // would be rescued, and ExpectShowingEnded would report it.
        drv::Click(drv::FindControlByName(form, "ID_CANCEL"));
        checks.expect(drv::WaitUntilGone(form), "NewVATApply: Τέλος hides the dialog");
    });
    ExpectShowingEnded(checks, "NewVATApply", outcome);
    // Has to follow RunShowing's return, since the entry method still records the run in the
    // journal after its dialog has gone.
    guard.Check();

    const auto after = Take(*context.Connect("qor_e2e_newvat"));
    // The expected rates start from those before the run, so they don't depend on what the
    // database was filled with.
    auto normal = before.rates.at(0), reduced = before.rates.at(1);
    Overwrite(normal, kNewNormal);
    Overwrite(reduced, kNewReduced);
    checks.expect(after.rates.at(0) == normal, "NewVATApply: category 0 carries the new normal rates",
                  Describe(after.rates.at(0)));
    checks.expect(after.rates.at(1) == reduced, "NewVATApply: category 1 carries the new reduced rates",
                  Describe(after.rates.at(1)));
    // The whole maps are compared: category 10 must hold the classes category 0 had, with their
    // old rates, and no others.
    checks.expect(after.rates.at(10) == before.rates.at(0), "NewVATApply: the old normal rates copied under 10",
                  Describe(after.rates.at(10)));
    checks.expect(after.rates.at(11) == before.rates.at(1), "NewVATApply: the old reduced rates copied under 11",
                  Describe(after.rates.at(11)));
    Categories docs = before.docs;
    // Only the listed documents move. Number 1003 under category 0 becomes 10 and 1011 under
    // category 1 becomes 11, while a 1012 under category 1 must stay at 1.
    for (auto& [aa, cat] : docs) {
        if (cat == 0 && aa >= 1001 && aa <= 1006) cat = 10;
        if (cat == 1 && (aa == 1010 || aa == 1011 || aa == 1013)) cat = 11;
    }
    checks.expect(after.docs == docs, "NewVATApply: the open sales documents moved to the old-rates categories",
                  Describe(after.docs));
    // Unlike the sales documents, these are expected to move by category alone, whatever their
    // number.
    checks.expect(after.invPrC == Moved(before.invPrC, {{0, 10}, {1, 11}}) &&
                      after.docHdPur == Moved(before.docHdPur, {{0, 10}, {1, 11}}),
                  "NewVATApply: invoice preparations and purchase documents moved");
    checks.expect(IniValue(context, L"CategNormal") == L"10" && IniValue(context, L"CategReduced") == L"11",
                  "NewVATApply: CategNormal=10 and CategReduced=11 written beside the DLL",
                  win32::WideToUtf8(IniValue(context, L"CategNormal") + L" " + IniValue(context, L"CategReduced")));
}

void ReducedRegimeFails(Context& context) {
    auto& checks = context.checks;
    WriteSettings(context);
    {
        // The planted row names an insert into InvVat for category 11, the reduced regime's
        // target, so the copy under 10 is not what it aims at.
        const auto db = context.Connect("qor_e2e_fault");
        int32_t out = 0;
        db->ExecuteSql("insert into qor_fault (tbl, ev, old_cat, new_cat, vat_ctgr) values ('InvVat', 'I', null, 11, null)",
                       Value::null(), out);
    }
    // Taken once the fault is planted and before the dialog opens, as the state the rollback must
    // restore.
    const auto before = Take(*context.Connect("qor_e2e_fault"));
    const auto session = context.Connect("qor_e2e_fault");
    // Compared as the user sees it, leading space included.
    const std::string expected =
        " Προβλημα στην εισαγωγή νέων εγγραφών του πίνακα InvVat για την φορολογική κατηγορία μειωμένη. (1644)";
    const auto outcome = RunShowing([&] { return CallNewVatApply(context, session); }, [&] {
        const HWND form = drv::WaitForWindow(kCaption);
        ChooseOldRatesCategories(context, form, false);
        drv::Click(drv::FindControlByName(form, "ID_EXECUTE"));
        MeetBox(context, "NewVATApply, failing reduced regime: confirmation", {kConfirmation, kRunTitle, 2, 0}, IDYES);
        MeetBox(context, "NewVATApply, failing reduced regime: the reduced regime's text, \"μειωμένη.\" and the status",
                {expected, kApplicationTitle, 1, 0}, IDOK, "newvat-failure");
        // The close box ends the showing too.
        drv::CloseByCloseBox(form);
        checks.expect(drv::WaitUntilGone(form), "NewVATApply, failing reduced regime: the close box ends the dialog");
    });
    ExpectShowingEnded(checks, "NewVATApply, failing reduced regime", outcome);
    const auto after = Take(*context.Connect("qor_e2e_fault"));
    // Categories 10 and 11 are part of rates, so a copy of the normal rates left behind under 10
    // would fail this too.
    checks.expect(after.rates == before.rates && after.docs == before.docs && after.invPrC == before.invPrC &&
                      after.docHdPur == before.docHdPur,
                  "NewVATApply, failing reduced regime: the normal regime rolled back with it",
                  Describe(after.rates.at(0)) + "| " + Describe(after.rates.at(10)));
    // WriteSettings cleared the section the successful run had filled, so a value found here could
    // only come from the failing run.
    checks.expect(IniValue(context, L"CategNormal") == L"<none>" && IniValue(context, L"CategReduced") == L"<none>",
                  "NewVATApply, failing reduced regime: the settings file is not written");
}

}  // namespace

// An exception in the first scenario skips the second and counts as one failed check. Exceptions
// in the user's steps don't arrive here: RunShowing keeps them as scriptFailure.
void RunNewVatScenarios(Context& context) {
    try {
        SuccessfulRun(context);
        ReducedRegimeFails(context);
    } catch (const std::exception& e) {
        context.checks.expect(false, "NewVATApply scenarios", e.what());
    }
}

}  // namespace qor::e2e
