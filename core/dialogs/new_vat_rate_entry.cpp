// The rate boxes of the new VAT rates dialog: the verdict on one box, whether
// a regime has any rate, and the check when the user leaves a box.
#include "dialogs/new_vat_dialog.h"
#include "dialogs/new_vat_regimes.h"
#include "dialogs/rate_messages.h"
#include "dialogs/rate_rules.h"

namespace qor::dialogs {

bool NewVatDialog::ParseVatRate(const std::string& box, double& value) {
    const RateReading reading = ReadVatRate(form_->Find(box).Text());
    if (reading.verdict == RateVerdict::Refused) {
        component_.messages().Show(ui::Message{message::kWrongRate, std::nullopt, ui::Buttons::Ok, ui::Icon::None});
        return false;
    }
    value = reading.value;
    return true;
}

bool NewVatDialog::RatesGiven(const RegimeControls& regime) {
    // Every box is judged, so each refused one is reported once per evaluation.
    bool given = false;
    for (const char* box : regime.rateBoxes) {
        double scratch = 0.0;
        const bool filled = !form_->Find(box).Text().empty();
        if (ParseVatRate(box, scratch) && filled) given = true;
    }
    return given;
}

bool NewVatDialog::NormalRatesGiven() { return RatesGiven(kNormalRegime); }
bool NewVatDialog::ReducedRatesGiven() { return RatesGiven(kReducedRegime); }

void NewVatDialog::LeaveCheck(const std::string& box, const RegimeControls& regime, bool& cancel) {
    double discarded = 0.0;
    cancel = !ParseVatRate(box, discarded);
    form_->Find(regime.existingCategory).SetEnabled(RatesGiven(regime));
    form_->Find(regime.oldRatesCategory).SetEnabled(RatesGiven(regime));
}

}  // namespace qor::dialogs
