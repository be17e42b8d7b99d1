/*
 * Builds the two rate-change dialogs through the dialogs module's own Make functions, each on the
 * caller's component and the one worker factory passed in, and throws if the item dialog is asked
 * for.
 */
#include "support/dialog_rig.h"

#include <stdexcept>

#include "dialogs/new_vat_dialog.h"
#include "dialogs/restore_dialog.h"

namespace qor::testing {

std::unique_ptr<SessionDialog> RateDialogsFactory::CreateRestoreDialog(Component& component) {
    return dialogs::MakeRestoreDialog(component, workers_);
}

std::unique_ptr<SessionDialog> RateDialogsFactory::CreateNewVatDialog(Component& component) {
    return dialogs::MakeNewVatDialog(component, workers_);
}

std::unique_ptr<ItemVatDialog> RateDialogsFactory::CreateItemDialog(Component&) {
    throw std::logic_error("the item dialog is not part of the rate-change dialog tests");
}

}  // namespace qor::testing
