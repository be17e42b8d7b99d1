// The restore dialog IDD_MAINFORM: the administrator names the category that
// carries the new rates, the one in use (carrying the old rates) and the one
// that is to carry the old rates; Εκτέλεση switches the codes in one unit of
// work. One instance per component: "Τέλος" hides it with everything kept.
#pragma once

#include <memory>

#include "component/component.h"
#include "component/dialog_ports.h"
#include "component/worker_port.h"
#include "host/host_model.h"
#include "ui/form.h"

namespace qor::dialogs {

class RestoreDialog : public SessionDialog {
public:
    RestoreDialog(Component& component, WorkerFactory& workers);

    void SetUISession(std::shared_ptr<HostSession> session) override { UISession = std::move(session); }
    void ShowModal() override { form_->ShowModal(); }

    // The default selections (positions 5, 0 and 10), focus on IDC_NEW_NORMAL.
    void LoadDefaultValues();

    std::shared_ptr<HostSession> UISession;

private:
    void OnLoad();
    void OnExecute();
    // True when the three positions can be switched; otherwise the user has been told why.
    bool CheckSelections();

    Component& component_;
    WorkerFactory& workers_;
    std::unique_ptr<ui::Form> form_;
};

std::unique_ptr<SessionDialog> MakeRestoreDialog(Component& component, WorkerFactory& workers);

}  // namespace qor::dialogs
