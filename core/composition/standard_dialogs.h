// The composition root of the add-in: its own three dialogs, as the component
// creates them, the two rate dialogs running the engine through a fresh
// clsMain. It alone stands above both the dialogs and clsMain.
#pragma once

#include "component/dialog_ports.h"
#include "composition/cls_main_workers.h"

namespace qor {

class StandardDialogs : public DialogFactory {
public:
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component& component) override;
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component& component) override;
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& component) override;

private:
    ClsMainWorkers workers_;
};

}  // namespace qor
