/*
 * Drives the new VAT rates dialog, from filling its boxes and lists to committing the rate
 * transfers. The constructor binds the form's events to the methods below; loading proposes rates
 * and fills the lists, and each activation resets the categories in use and the enabled state.
 * Whether a regime's combo boxes are enabled then decides if ReadyToRun checks its categories and
 * RunRegime runs it. ReadyToRun also copies the boxes into NewVatsNormal and NewVatsReduced, so it
 * has to come before the steps of OnExecute that read them. Both regimes share one unit of work,
 * so a failure in either undoes both.
 */
#include "dialogs/new_vat_dialog.h"

#include "dialogs/rate_messages.h"

#include "dialogs/handler_guard.h"
#include "dialogs/new_vat_layout.h"
#include "dialogs/new_vat_regimes.h"
#include "dialogs/run_inputs.h"
#include "dialogs/unit_of_work.h"
#include "dialogs/value_list.h"
#include "engine/statuses.h"
#include "journal/run_recorder.h"
#include "settings/number_text.h"

namespace qor::dialogs {
namespace {

// The four category combo boxes are filled from this one field's value list, so a position means
// the same category in each; comparing positions between two combo boxes rests on that.
constexpr const char* kTaxCategoryField = "TradePerson.TaxCat";
constexpr const char* kFirstRateBox = "TxtNewVatNormalHigh";
// Positions in the lists, which are also the category codes. If a list is too short for its
// default, the combo box is left without a selection and RegimeCategoriesValid refuses an enabled
// regime.
constexpr int32_t kDefaultExistingNormal = 0;
constexpr int32_t kDefaultExistingReduced = 1;

constexpr const char* kConfirmation =
    "Προσοχή. Κατά την εκτέλεση της διαδικασίας δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να ξεκινήσει η εκτέλεση;";
using message::kNoOldRatesCategory;
using message::kNoRateGiven;

// Packs the rates for the engine as a zero-based array that keeps the place of an empty box: 24,
// 13 and an empty third box become 24, 13 and 0 at elements 0 to 2.
Value RateArrayValue(const settings::RateArray& rates) {
    ValueArray array;
    array.lowerBound = 0;
    for (const double rate : rates) array.elements.emplace_back(rate);
    return Value(std::move(array));
}

}  // namespace

// Both references are kept, so the component and the worker factory must outlive the dialog. The
// handlers reach form_ when they run, which is why they can be built before the form exists.
NewVatDialog::NewVatDialog(Component& component, WorkerFactory& workers)
    : component_(component), workers_(workers) {
    ui::FormHandlers handlers = RateChangeHandlers(
        component_.messages(), [this] { OnLoad(); }, [this] { LoadDefaultValues(); }, [this] { OnExecute(); },
        [this] { form_->Hide(); });
    for (const RegimeControls* regime : {&kNormalRegime, &kReducedRegime}) {
        for (const char* box : regime->rateBoxes) {
            // box and regime are captured by value: they point at constants that outlast the loop.
            // cancel belongs to whoever calls the handler, so it is handed on by reference for
            // LeaveCheck to set.
            handlers.validate[box] = [this, box, regime](bool& cancel) {
                RunGuarded(component_.messages(), "Σφάλμα κατά τον έλεγχο του ποσοστού",
                           [&] { LeaveCheck(box, *regime, cancel); });
            };
        }
    }
    form_ = component.platform().forms.Create(NewVatDialogLayout(), std::move(handlers));
}

void NewVatDialog::OnLoad() {
    const Platform& platform = component_.platform();
    // RateChangeHandlers guards activation and execution but not loading, so OnLoad guards itself,
    // in two parts: a failure in the settings still lets the categories load.
    RunGuarded(platform.messages, "Σφάλμα κατά την ανάγνωση των προτεινόμενων συντελεστών", [&] {
        settings::LoadNewVatRates(platform.profile, platform.numbers, platform.messages, NewVatsNormal, NewVatsReduced);
        const settings::NumberFormat format = platform.numbers.UserFormat();
        const auto show = [&](const RegimeControls& regime, const settings::RateArray& rates) {
            // A rate of 0 leaves its box untouched, since 0 is not an acceptable rate to show. i
            // indexes both arrays, so a RateArray must not be longer than the three rateBoxes.
            for (std::size_t i = 0; i < rates.size(); ++i)
                if (rates[i] > 0) form_->Find(regime.rateBoxes[i]).SetText(settings::FormatGeneralNumber(rates[i], format));
        };
        show(kNormalRegime, NewVatsNormal);
        show(kReducedRegime, NewVatsReduced);
    });
    // One message for the first list that cannot be filled; the lists after it stay empty.
    RunGuarded(platform.messages, "Σφάλμα κατά τη φόρτωση των φορολογικών κατηγοριών", [this] {
        HostSession& session = RequireSession(UISession);
        for (const char* combo : {"IDC_NEW_NORMAL", "IDC_NEW_REDUCED", "IDC_OLD_NORMAL", "IDC_OLD_REDUCED"})
            FillFromValueList(session, kTaxCategoryField, *form_, combo);
    });
}

void NewVatDialog::LoadDefaultValues() {
    // SelectListIndex moves the focus to each combo box, so the focus on the first rate box has to
    // be set last. The old-rates selections are not reset here.
    SelectListIndex(*form_, kNormalRegime.existingCategory, kDefaultExistingNormal);
    SelectListIndex(*form_, kReducedRegime.existingCategory, kDefaultExistingReduced);
    form_->Find(kNormalRegime.existingCategory).SetEnabled(NormalRatesGiven());
    form_->Find(kNormalRegime.oldRatesCategory).SetEnabled(NormalRatesGiven());
    form_->Find(kReducedRegime.existingCategory).SetEnabled(ReducedRatesGiven());
    form_->Find(kReducedRegime.oldRatesCategory).SetEnabled(ReducedRatesGiven());
    form_->Find(kFirstRateBox).SetFocus();
}

// Judges one regime's pair of categories and shows at most one message. Equal positions have to be
// refused here: RunRegime skips such a regime with 0, so with position 0 in both lists the run
// could report success without a transfer.
bool NewVatDialog::RegimeCategoriesValid(const RegimeControls& regime, const char* regimeName) {
    // Only a regime that will run is checked: a disabled one is skipped.
    const ui::Control& oldRates = form_->Find(regime.oldRatesCategory);
    if (!oldRates.Enabled()) return true;
    const int16_t existing = form_->Find(regime.existingCategory).ListIndex();
    std::string refusal;
    if (existing < 0)
        refusal = std::string("Πρέπει να οριστεί η υφιστάμενη περιοχή του ") + regimeName + " καθεστώτος";
    else if (existing == oldRates.ListIndex())
        refusal = std::string("Η νέα περιοχή παλιών συντελεστών του ") + regimeName +
                  " καθεστώτος πρέπει να είναι διαφορετική από την υφιστάμενη περιοχή";
    if (refusal.empty()) return true;
    component_.messages().Show(ui::Message{refusal, std::nullopt, ui::Buttons::Ok, ui::Icon::None});
    return false;
}

bool NewVatDialog::ReadyToRun() {
    ui::MessageBoxPort& messages = component_.messages();
    // Every box is judged and reports itself, even after a refused one.
    bool accepted = true;
    bool anyFilled = false;
    const auto readRegime = [&](const RegimeControls& regime, settings::RateArray& rates) {
        for (std::size_t i = 0; i < rates.size(); ++i) {
            // A refused box leaves rates[i] as it was, while an empty one stores 0, so a cleared
            // box replaces the rate proposed from the settings. A text of "13%" stores 13.
            if (!ParseVatRate(regime.rateBoxes[i], rates[i])) accepted = false;
            if (!form_->Find(regime.rateBoxes[i]).Text().empty()) anyFilled = true;
        }
    };
    readRegime(kNormalRegime, NewVatsNormal);
    readRegime(kReducedRegime, NewVatsReduced);
    if (!accepted) return false;
    if (!anyFilled) {
        messages.Show(ui::Message{kNoRateGiven, std::nullopt, ui::Buttons::Ok, ui::Icon::None});
        return false;
    }
    // Done for both regimes before positions are compared, so that in RegimeCategoriesValid an
    // enabled regime has an old-rates position of 0 or more.
    for (const RegimeControls* regime : {&kNormalRegime, &kReducedRegime}) {
        const ui::Control& oldRates = form_->Find(regime->oldRatesCategory);
        if (oldRates.Enabled() && oldRates.ListIndex() < 0) {
            messages.Show(ui::Message{kNoOldRatesCategory, std::nullopt, ui::Buttons::Ok, ui::Icon::None});
            return false;
        }
    }
    return RegimeCategoriesValid(kNormalRegime, "Κανονικού") && RegimeCategoriesValid(kReducedRegime, "Μειωμένου");
}

int32_t NewVatDialog::RunRegime(const RegimeControls& regime, const settings::RateArray& rates, UnitOfWork& unit) {
    const ui::Control& oldRates = form_->Find(regime.oldRatesCategory);
    const ui::Control& existing = form_->Find(regime.existingCategory);
    // A skipped regime answers 0, the same as a successful transfer, so OnExecute simply goes on.
    if (oldRates.ListIndex() == existing.ListIndex() || !oldRates.Enabled()) return 0;
    // In the normal regime oldCat comes from IDC_OLD_NORMAL and toOldCat from IDC_NEW_NORMAL:
    // positions 0 and 5 there mean that code 0 is in use and code 5 is to keep today's rates.
    int16_t oldCat = existing.ListIndex();
    int16_t toOldCat = oldRates.ListIndex();
    return unit.worker->ExecuteTaxTransfer(RateArrayValue(rates), oldCat, toOldCat, *unit.pLockedObj, unit.szErrorString);
}

void NewVatDialog::OnExecute() {
    if (!ReadyToRun()) return;
    ui::MessageBoxPort& messages = component_.messages();
    // An answer other than Yes ends the click before a recorder or a unit exists.
    if (messages.Show(ui::Message{kConfirmation, std::string(kRunTitle), ui::Buttons::YesNo, ui::Icon::None}) !=
        ui::Answer::Yes)
        return;
    journal::RunRecorder run(component_.platform().journal, messages, "NewVATApply", component_.EntrySessionLevel());
    run.NoteInputs([&](journal::RunRecord& record) {
        record.categories = {ChosenCategory(*form_, kNormalRegime.existingCategory, "normalInUse"),
                             ChosenCategory(*form_, kNormalRegime.oldRatesCategory, "normalOldRatesTo"),
                             ChosenCategory(*form_, kReducedRegime.existingCategory, "reducedInUse"),
                             ChosenCategory(*form_, kReducedRegime.oldRatesCategory, "reducedOldRatesTo")};
        record.rates = {{"normal", {NewVatsNormal.begin(), NewVatsNormal.end()}},
                        {"reduced", {NewVatsReduced.begin(), NewVatsReduced.end()}}};
    });
    {
        // Declared outside the try so that the catch can still abandon it.
        UnitOfWork unit(*form_);
        try {
            OpenUnitOfWork(component_, workers_, RequireSession(UISession), unit);
            // Has to follow OpenUnitOfWork, which obtains pLockedObj, and precede the first
            // transfer, because RunRegime hands the engine whatever object the unit holds at that
            // moment.
            unit.pLockedObj = run.Recording(std::move(unit.pLockedObj));
            unit.szErrorString.clear();
            int32_t status = 0;
            const char* regimeWord = kNormalRegimeWord;
            // Stops at the first status other than 0. If the normal transfer returns 0 and the
            // reduced one fails, regimeWord becomes the reduced word for the message, and the
            // roll-back takes the normal transfer with it.
            for (const auto& [regime, rates] :
                 {std::pair{&kNormalRegime, &NewVatsNormal}, std::pair{&kReducedRegime, &NewVatsReduced}}) {
                status = RunRegime(*regime, *rates, unit);
                if (status != 0) {
                    regimeWord = regime->regimeWord;
                    break;
                }
            }
            if (status != 0) {
                CloseUnitOfWork(unit, status, regimeWord, run.messages());
            } else {
                // The trace of the commit, before it: see the restore dialog.
                run.Begin();
                // Saving the categories is passed as afterCommit, so a run that is rolled back
                // leaves the settings as they were.
                CloseUnitOfWork(unit, 0, kNormalRegimeWord, run.messages(), [this, &run] {
                    settings::SaveOldTaxCategories(component_.platform().profile, run.messages(),
                                                   form_->Find(kNormalRegime.oldRatesCategory).ListIndex(),
                                                   form_->Find(kReducedRegime.oldRatesCategory).ListIndex());
                });
            }
            run.Ended(status, engine::kStatusRefusedInput, unit.szErrorString);
        } catch (const std::exception& failure) {
            // Reached by failures that are raised rather than returned as a status, a missing
            // session among them. A unit already marked as ended is not rolled back again.
            run.Interrupted(failure.what());
            AbandonUnitOfWork(unit, failure.what(), run.messages());
        }
    }
    // Once the unit is ended and released: the record cannot change the outcome.
    run.Write();
}

std::unique_ptr<SessionDialog> MakeNewVatDialog(Component& component, WorkerFactory& workers) {
    return std::make_unique<NewVatDialog>(component, workers);
}

}  // namespace qor::dialogs
