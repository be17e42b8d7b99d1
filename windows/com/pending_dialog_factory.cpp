// Temporary: the dialogs of a build that does not contain them yet. Each one
// fails with a clear error when it is to be shown; the real factory replaces
// this file.
#include <stdexcept>
#include <string>

#include "com/component_instance.h"

namespace qor::win32 {
namespace {

[[noreturn]] void NotAvailable(const char* dialog) {
    throw std::runtime_error(std::string("The dialog ") + dialog + " is not available in this build");
}

class PendingSessionDialog : public SessionDialog {
public:
    explicit PendingSessionDialog(const char* name) : name_(name) {}
    void SetUISession(std::shared_ptr<HostSession> /*session*/) override {}
    void ShowModal() override { NotAvailable(name_); }

private:
    const char* name_;
};

class PendingItemDialog : public ItemVatDialog {
public:
    void SetUISession(std::shared_ptr<HostSession> /*session*/) override {}
    void SetSelectedPKs(const std::string& /*selectedPKs*/) override {}
    void SetCurrVATCateg(int16_t /*currVATCateg*/) override {}
    void ShowModal() override { NotAvailable("UpdateVATCategFrm"); }
};

class PendingDialogFactory : public DialogFactory {
public:
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component& /*component*/) override {
        return std::make_unique<PendingSessionDialog>("IDD_MAINFORM");
    }
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component& /*component*/) override {
        return std::make_unique<PendingSessionDialog>("NewVATApplyFrm");
    }
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& /*component*/) override {
        return std::make_unique<PendingItemDialog>();
    }
};

}  // namespace

std::unique_ptr<DialogFactory> MakeDialogFactory() { return std::make_unique<PendingDialogFactory>(); }

}  // namespace qor::win32
