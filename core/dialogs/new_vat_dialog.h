// The new VAT rates dialog NewVATApplyFrm: up to three new rates for each
// VAT regime, the category each regime uses today and the one that is to
// keep today's rates; Εκτέλεση runs the transfer for each regime that needs
// it in one unit of work and records the old-rates categories. One instance
// per component: "Τέλος" hides it with everything kept.
#pragma once

#include <memory>
#include <string>

#include "component/component.h"
#include "component/dialog_ports.h"
#include "component/worker_port.h"
#include "dialogs/new_vat_regimes.h"
#include "host/host_model.h"
#include "settings/settings_file.h"
#include "ui/form.h"

namespace qor::dialogs {

class NewVatDialog : public SessionDialog {
public:
    NewVatDialog(Component& component, WorkerFactory& workers);

    void SetUISession(std::shared_ptr<HostSession> session) override { UISession = std::move(session); }
    void ShowModal() override { form_->ShowModal(); }

    // The existing categories return to codes 0 and 1, the combo boxes are
    // enabled by their regime's rates, and the focus goes to the first box.
    void LoadDefaultValues();

    std::shared_ptr<HostSession> UISession;
    settings::RateArray NewVatsNormal{};
    settings::RateArray NewVatsReduced{};

private:
    void OnLoad();
    void OnExecute();
    // Before the confirmation: every check that can refuse the run.
    bool ReadyToRun();
    bool RegimeCategoriesValid(const RegimeControls& regime, const char* regimeName);
    // Runs the regime's transfer when it is enabled and its categories
    // differ; 0 when it is skipped.
    int32_t RunRegime(const RegimeControls& regime, const settings::RateArray& rates, UnitOfWork& unit);

    // Rate entry.
    bool ParseVatRate(const std::string& box, double& value);
    bool RatesGiven(const RegimeControls& regime);
    bool NormalRatesGiven();
    bool ReducedRatesGiven();
    void LeaveCheck(const std::string& box, const RegimeControls& regime, bool& cancel);

    Component& component_;
    WorkerFactory& workers_;
    std::unique_ptr<ui::Form> form_;
};

std::unique_ptr<SessionDialog> MakeNewVatDialog(Component& component, WorkerFactory& workers);

}  // namespace qor::dialogs
