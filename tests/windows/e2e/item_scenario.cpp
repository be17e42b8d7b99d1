// UpdateVATCateg driven by a user, with the selection iterator over real
// item keys: group 1 (items 11, 12 and 13 in it) and item 101, all of VAT
// category 1 but item 13.
#include "driver/user_input.h"
#include "driver/window_search.h"
#include "e2e/box_expect.h"
#include "e2e/db_rows.h"
#include "e2e/e2e_context.h"
#include "e2e/night_guard.h"
#include "e2e/entry_calls.h"
#include "e2e/showing.h"
#include "standin/host_objects/host_objects.h"

namespace qor::e2e {
namespace {

namespace drv = win32::driver;

constexpr const char* kCaption = "Μεταβολή κατηγορίας ΦΠΑ ειδών";

}  // namespace

// Plays one refused attempt and then one successful change in the same dialog, and compares the
// whole table before and after. It commits: items 1, 11, 12 and 101 stay in category 0, which is
// where the busy cursor scenario finds them.
void RunItemScenario(Context& context) {
    auto& checks = context.checks;
    try {
        // Read before the dialog runs, as the expected state is built from it. The temporary
        // session lives until the end of this statement, long enough for the query.
        const auto before = CategoriesOf(*context.Connect("qor_e2e_items"), "material", "vatctgr", "aa");
        NightGuard guard(context, "qor_e2e_items", "items");
        // Two keys are selected, and the count passed with them must agree. Key 1 is a group, so
        // the update reaches more rows than the selection names.
        const auto session = context.Connect("qor_e2e_items", "1,101", 2);
        // The first callback makes the call that shows the dialog, the second acts as the user on
        // it.
        const auto outcome = RunShowing(
            [&] { return CallUpdateVatCateg(context, session); },
            [&] {
                const HWND form = drv::WaitForWindow(kCaption);
                const HWND current = drv::FindControlByName(form, "cmbCurrVATCateg");
                checks.expect(drv::SelectedIndex(current) == 1 && IsWindowEnabled(current) == FALSE,
                              "UpdateVATCateg: the current category 1 shows in the disabled list",
                              drv::WindowTextUtf8(current));
                context.Picture(form, "items-dialog");
                const HWND change = drv::FindControlByName(form, "cmdVATCategChange");
                drv::Click(change);
                // The button is clicked before a new category is chosen. The refusal must leave
                // the dialog open, since the steps below go on with the same form and button
                // handles.
                MeetBox(context, "UpdateVATCateg: no new category chosen is refused",
                        {"Επιλέξτε νέα κατηγορία ΦΠΑ, διαφορετική της υφιστάμενης", kApplicationTitle, 1, 16}, IDOK,
                        "items-refusal");
                // The list found by the label beside it, as a user reads the dialog.
                const HWND chosen = drv::ControlBesideLabel(form, "Νέα", L"ComboBox");
                // Finding the control by its label and by its name must give the same window,
                // which ties the visible label to the right list.
                checks.expect(chosen == drv::FindControlByName(form, "cmbNewVATCateg"),
                              "UpdateVATCateg: the list beside \"Νέα\" is cmbNewVATCateg");
                drv::ChooseEntry(chosen, drv::EntryIndex(chosen, "Κανονικός"));
                drv::Click(change);
                MeetBox(context, "UpdateVATCateg: the change reports its success",
                        {"Η διαδικασία ολοκληρώθηκε επιτυχώς", kApplicationTitle, 1, 64}, IDOK, "items-success");
                checks.expect(drv::WaitUntilGone(form), "UpdateVATCateg: the dialog closes itself after the change");
            });
        ExpectShowingEnded(checks, "UpdateVATCateg", outcome);
        guard.Check();
        // A new session reads what the run committed, after the dialog has ended.
        const auto after = CategoriesOf(*context.Connect("qor_e2e_items"), "material", "vatctgr", "aa");
        // Starting from the full earlier map makes untouched rows part of the check: item 13, a
        // member of group 1 outside category 1, must keep its value, and a row added or lost also
        // fails the comparison.
        Categories expected = before;
        for (const int64_t aa : {1, 11, 12, 101}) expected[aa] = 0;
        checks.expect(after == expected,
                      "UpdateVATCateg: the items and their group's members of category 1 now have category 0",
                      Describe(after));
    } catch (const std::exception& e) {
        checks.expect(false, "UpdateVATCateg scenario", e.what());
    }
}

}  // namespace qor::e2e
