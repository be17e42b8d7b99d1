/*
 * Connects the component to the concrete dialogs. The two rate dialogs also get workers_, and the
 * new VAT dialog keeps a reference to it, so this factory must outlive that dialog.
 */
#include "composition/standard_dialogs.h"

#include "dialogs/new_vat_dialog.h"
#include "dialogs/restore_dialog.h"
#include "items/item_vat_dialog.h"

namespace qor {

std::unique_ptr<SessionDialog> StandardDialogs::CreateRestoreDialog(Component& component) {
    return dialogs::MakeRestoreDialog(component, workers_);
}

std::unique_ptr<SessionDialog> StandardDialogs::CreateNewVatDialog(Component& component) {
    return dialogs::MakeNewVatDialog(component, workers_);
}

std::unique_ptr<ItemVatDialog> StandardDialogs::CreateItemDialog(Component& component) {
    return items::MakeItemDialog(component);
}

}  // namespace qor
