// ERPDoActions driven by a user: the restore switch with the preset
// categories (new rates 5, in use 0, old rates to 10), committed.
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

constexpr const char* kCaption = "Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ";
constexpr const char* kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
const std::string kConfirmation =
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;";

// Table and category column pairs, walked once before the run and once after it. The column is
// named for each table because APMdlAcs calls it TaxCategory.
const char* const kTables[][2] = {{"InvVat", "TaxCat"},        {"Client", "TaxCat"},  {"Supplier", "TaxCat"},
                                  {"HistDocHdSal", "TaxCat"},  {"InvPrC", "TaxCat"},  {"DocHdSal", "TaxCat"},
                                  {"APMdlAcs", "TaxCategory"}, {"DocHdPur", "TaxCat"}};

}  // namespace

// Records the categories and rates, lets the user's script run the dialog with its presets, and
// works out the expected state from the records. An exception at any of these points becomes one
// failed check.
void RunRestoreScenario(Context& context) {
    auto& checks = context.checks;
    try {
        std::map<std::string, Categories> before;
        std::map<int64_t, double> oldRates, newRates;
        {
            // This session ends with the block, before the guard takes its snapshot and the run
            // opens its own.
            const auto db = context.Connect("qor_e2e_restore");
            for (const auto& [table, column] : kTables) before[table] = CategoriesOf(*db, table, column);
            // Category 0 holds the rates in use and 5 the new ones; after the run these two maps
            // are expected under 10 and 0.
            oldRates = RatesOf(*db, 0);
            newRates = RatesOf(*db, 5);
        }
        // Must come before the run, since the constructor takes the snapshot and notes the number
        // the run will have in the journal.
        NightGuard guard(context, "qor_e2e_restore", "restore");
        const auto session = context.Connect("qor_e2e_restore");
        const auto outcome = RunShowing(
            [&] { return CallErpDoActions(context, session); },
            [&] {
                const HWND form = drv::WaitForWindow(kCaption);
                // The script chooses nothing in the lists, so the run uses what is found here.
                // With other presets the moves checked below would not be the ones carried out.
                const bool presets = drv::SelectedIndex(drv::FindControlByName(form, "IDC_NEW_NORMAL")) == 5 &&
                                     drv::SelectedIndex(drv::FindControlByName(form, "IDC_OLD_NORMAL")) == 0 &&
                                     drv::SelectedIndex(drv::FindControlByName(form, "IDC_TRANSIT")) == 10;
                checks.expect(presets, "ERPDoActions: the dialog opens with the presets 5, 0 and 10");
                context.Picture(form, "restore-dialog");
                drv::Click(drv::FindControlByName(form, "ID_EXECUTE"));
                MeetBox(context, "ERPDoActions: Εκτέλεση asks for confirmation", {kConfirmation, kRunTitle, 2, 0},
                        IDYES, "restore-confirmation");
                MeetBox(context, "ERPDoActions: the run reports its success",
                        {"Η μετατροπή ολοκληρώθηκε επιτυχώς", kRunTitle, 1, 0}, IDOK, "restore-success");
                // The dialog stays open after the success box, so the script has to end the
                // showing itself.
                drv::Click(drv::FindControlByName(form, "ID_CANCEL"));
                checks.expect(drv::WaitUntilGone(form), "ERPDoActions: Τέλος hides the dialog");
            });
        ExpectShowingEnded(checks, "ERPDoActions", outcome);
        guard.Check();
        // A new connection, so that the state is read from outside the session that made the
        // changes.
        const auto db = context.Connect("qor_e2e_restore");
        for (const auto& [table, column] : kTables) {
            const auto now = CategoriesOf(*db, table, column);
            // A row's old category decides its new one: a row at 0 goes to 10 and a row at 5 goes
            // to 0, not on to 10. Other categories must be unchanged.
            checks.expect(now == Moved(before[table], {{0, 10}, {5, 0}}),
                          std::string("ERPDoActions: ") + table + " moved 0 to 10 and 5 to 0", Describe(now));
        }
        // Rates are moved and not copied, so nothing may be left under category 5.
        checks.expect(RatesOf(*db, 0) == newRates && RatesOf(*db, 10) == oldRates && RatesOf(*db, 5).empty(),
                      "ERPDoActions: the new rates now serve category 0, the old ones category 10");
    } catch (const std::exception& e) {
        checks.expect(false, "ERPDoActions scenario", e.what());
    }
}

}  // namespace qor::e2e
