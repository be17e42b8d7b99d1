/*
 * Creates each dialog on first request and hands out that same instance afterwards; if creation
 * throws, nothing is stored and the next request tries again.
 */
#include "component/component.h"

namespace qor {

SessionDialog& Component::RestoreDialog() {
    if (!restoreDialog_) restoreDialog_ = dialogs_.CreateRestoreDialog(*this);
    return *restoreDialog_;
}

SessionDialog& Component::NewVatDialog() {
    if (!newVatDialog_) newVatDialog_ = dialogs_.CreateNewVatDialog(*this);
    return *newVatDialog_;
}

ItemVatDialog& Component::ItemDialog() {
    if (!itemDialog_) itemDialog_ = dialogs_.CreateItemDialog(*this);
    return *itemDialog_;
}

}  // namespace qor
