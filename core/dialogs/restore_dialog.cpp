/*
 * Switches tax category codes so that the new rates take over the code in use and the old rates
 * move to a third one. Loading fills three lists and each activation selects the defaults; the
 * choices live in the controls and are read from there at each step. OnExecute goes through
 * CheckSelections, the confirmation, the engine's switch inside a unit of work, and the closing or
 * abandoning of that unit, in this order. The run's record is written after the unit is released.
 */
#include "dialogs/restore_dialog.h"

#include "dialogs/handler_guard.h"
#include "dialogs/restore_layout.h"
#include "dialogs/run_inputs.h"
#include "dialogs/unit_of_work.h"
#include "dialogs/value_list.h"
#include "engine/statuses.h"
#include "journal/run_recorder.h"

namespace qor::dialogs {
namespace {

// One value list fills the three combo boxes, so equal positions in two of them mean the same
// category.
constexpr const char* kTaxCategoryField = "TradePerson.TaxCat";
constexpr const char* kNewNormal = "IDC_NEW_NORMAL";
constexpr const char* kOldNormal = "IDC_OLD_NORMAL";
constexpr const char* kTransit = "IDC_TRANSIT";

// List positions that serve as category codes. The transit default needs a list of at least 11
// entries; with fewer, nothing is selected and CheckSelections refuses the run until the user
// picks one.
constexpr int32_t kDefaultNewNormal = 5;
constexpr int32_t kDefaultOldNormal = 0;
constexpr int32_t kDefaultTransit = 10;

constexpr const char* kConfirmation =
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;";
constexpr const char* kMissingCategory =
    "Πρέπει να επιλέξετε Φορ.Κατηγορία Συν/νου και στα τρία πεδία: νέοι συντελεστές, παλιοί συντελεστές και "
    "φορολογική κατηγορία παλιών συντελεστών.";
constexpr const char* kTransitNotDistinct =
    "Η φορολογική κατηγορία παλιών συντελεστών πρέπει να είναι διαφορετική από τις κατηγορίες των νέων και των "
    "παλιών συντελεστών.";

}  // namespace

// component and workers are kept by reference and must outlive the dialog. The handlers use form_
// when they run, so they can be built before it.
RestoreDialog::RestoreDialog(Component& component, WorkerFactory& workers)
    : component_(component), workers_(workers) {
    ui::FormHandlers handlers = RateChangeHandlers(
        component_.messages(), [this] { OnLoad(); }, [this] { LoadDefaultValues(); }, [this] { OnExecute(); },
        [this] { form_->Hide(); });
    form_ = component.platform().forms.Create(RestoreDialogLayout(), std::move(handlers));
}

void RestoreDialog::OnLoad() {
    // One message for the first list that cannot be filled; the lists after it stay empty.
    RunGuarded(component_.messages(), "Σφάλμα κατά τη φόρτωση των φορολογικών κατηγοριών", [this] {
        HostSession& session = RequireSession(UISession);
        for (const char* combo : {kNewNormal, kOldNormal, kTransit}) FillFromValueList(session, kTaxCategoryField, *form_, combo);
    });
}

void RestoreDialog::LoadDefaultValues() {
    SelectListIndex(*form_, kNewNormal, kDefaultNewNormal);
    SelectListIndex(*form_, kOldNormal, kDefaultOldNormal);
    SelectListIndex(*form_, kTransit, kDefaultTransit);
    // Comes last because SelectListIndex gives the focus to each combo box it presets.
    form_->Find(kNewNormal).SetFocus();
}

bool RestoreDialog::CheckSelections() {
    const int16_t newNormal = form_->Find(kNewNormal).ListIndex();
    const int16_t oldNormal = form_->Find(kOldNormal).ListIndex();
    const int16_t transit = form_->Find(kTransit).ListIndex();
    const auto refuse = [this](const char* text) {
        component_.messages().Show(ui::Message{text, std::nullopt, ui::Buttons::Ok, ui::Icon::Stop});
        return false;
    };
    // A negative position means no selection. This test has to come first: two missing selections
    // would count as equal below and be accepted.
    if (newNormal < 0 || oldNormal < 0 || transit < 0) return refuse(kMissingCategory);
    // Equal upper categories switch nothing; otherwise a transit category
    // equal to either of them would merge two categories for good.
    if (newNormal != oldNormal && (transit == newNormal || transit == oldNormal)) return refuse(kTransitNotDistinct);
    // With new 5 and old 0, a transit of 10 gets here while 5 or 0 is refused. With new and old
    // both 0 a transit of 0 is accepted too, as OnExecute then skips the switch.
    return true;
}

void RestoreDialog::OnExecute() {
    if (!CheckSelections()) return;
    ui::MessageBoxPort& messages = component_.messages();
    if (messages.Show(ui::Message{kConfirmation, std::string(kRunTitle), ui::Buttons::YesNo, ui::Icon::None}) !=
        ui::Answer::Yes)
        return;
    journal::RunRecorder run(component_.platform().journal, messages, "ERPDoActions", component_.EntrySessionLevel());
    run.NoteInputs([&](journal::RunRecord& record) {
        record.categories = {ChosenCategory(*form_, kNewNormal, "newRates"), ChosenCategory(*form_, kOldNormal, "inUse"),
                             ChosenCategory(*form_, kTransit, "oldRatesTo")};
    });
    {
        UnitOfWork unit(*form_);
        try {
            OpenUnitOfWork(component_, workers_, RequireSession(UISession), unit);
            // Replaces the object before the engine sees it, so the switch below works through the
            // one Recording returned.
            unit.pLockedObj = run.Recording(std::move(unit.pLockedObj));
            unit.szErrorString.clear();
            int32_t status = 0;
            // With equal categories status stays 0, so the unit is still closed as a success
            // although no switch ran.
            if (form_->Find(kNewNormal).ListIndex() != form_->Find(kOldNormal).ListIndex()) {
                // The category in use appears twice, as the target of the new rates and the source
                // of the old ones. With 5, 0 and 10, SwitchTableCategory first moves code 0 to 10
                // and then code 5 to 0, which keeps the two groups of rows apart.
                int16_t newCat = form_->Find(kNewNormal).ListIndex();
                int16_t toNewCat = form_->Find(kOldNormal).ListIndex();
                int16_t oldCat = form_->Find(kOldNormal).ListIndex();
                int16_t toOldCat = form_->Find(kTransit).ListIndex();
                status =
                    unit.worker->ExecuteSwitch(newCat, toNewCat, oldCat, toOldCat, *unit.pLockedObj, unit.szErrorString);
            }
            // The trace of a commit is written before it: a host killed
            // between the commit and the outcome's record leaves this one.
            if (status == 0) run.Begin();
            // The regime word matters when status is not 0: it is appended to the error text
            // before the roll-back and the message.
            CloseUnitOfWork(unit, status, kNormalRegimeWord, run.messages());
            run.Ended(status, engine::kStatusRefusedInput, unit.szErrorString);
        } catch (const std::exception& failure) {
            // OpenUnitOfWork may raise with the unit partly filled; AbandonUnitOfWork therefore
            // rolls back just when the locked set exists and the unit was not ended.
            run.Interrupted(failure.what());
            AbandonUnitOfWork(unit, failure.what(), run.messages());
        }
    }
    // Once the unit is ended and released: the record cannot change the outcome.
    run.Write();
}

std::unique_ptr<SessionDialog> MakeRestoreDialog(Component& component, WorkerFactory& workers) {
    return std::make_unique<RestoreDialog>(component, workers);
}

}  // namespace qor::dialogs
