// The add-in's own three dialogs, as the component creates them.
#pragma once

#include "addin/dialog_ports.h"

namespace qor {

class StandardDialogs : public DialogFactory {
public:
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component& component) override;
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component& component) override;
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& component) override;
};

}  // namespace qor
