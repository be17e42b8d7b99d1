// What the entry methods need of the three dialogs. The dialogs themselves
// live in dialogs/ and items/; the component creates each one once, through a
// DialogFactory, and shows the same instance on every later call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor {

class Component;

class SessionDialog {
public:
    virtual ~SessionDialog() = default;
    virtual void SetUISession(std::shared_ptr<HostSession> session) = 0;
    // Modal, without an owner window; returns when the dialog is hidden or closed.
    virtual void ShowModal() = 0;
};

class ItemVatDialog : public SessionDialog {
public:
    virtual void SetSelectedPKs(const std::string& selectedPKs) = 0;
    virtual void SetCurrVATCateg(int16_t currVATCateg) = 0;
};

class DialogFactory {
public:
    virtual ~DialogFactory() = default;
    virtual std::unique_ptr<SessionDialog> CreateRestoreDialog(Component& component) = 0;
    virtual std::unique_ptr<SessionDialog> CreateNewVatDialog(Component& component) = 0;
    virtual std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& component) = 0;
};

}  // namespace qor
