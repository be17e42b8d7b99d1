// UpdateVATCategFrm: shows the VAT category that the selected items share,
// lets the user choose another one and writes it into those items and into
// the items of the selected item groups, with one statement run through the
// session outside any unit of work. It unloads itself after a success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "component/component.h"
#include "component/dialog_ports.h"
#include "ui/form.h"

namespace qor::items {

inline constexpr const char* kItemFormName = "UpdateVATCategFrm";
inline constexpr const char* kVatCategoryField = "SKMaterial.VATCtgr";

// The window and its controls, in twips; the lists and labels sit in Frame3.
ui::FormSpec UpdateVATCategFrmSpec();

class UpdateVATCategFrm : public ItemVatDialog {
public:
    explicit UpdateVATCategFrm(Component& component);
    UpdateVATCategFrm(const UpdateVATCategFrm&) = delete;
    UpdateVATCategFrm& operator=(const UpdateVATCategFrm&) = delete;

    void SetUISession(std::shared_ptr<HostSession> session) override { UISession = std::move(session); }
    void SetSelectedPKs(const std::string& selectedPKs) override { SelectedPKs = selectedPKs; }
    void SetCurrVATCateg(int16_t currVATCateg) override { CurrVATCateg = currVATCateg; }
    // Returns when the user closed the window or the change succeeded.
    void ShowModal() override;

    std::shared_ptr<HostSession> UISession;
    int16_t CurrVATCateg = 0;
    // The key list as handed over. Every press builds its statement from it,
    // so a press after a failed update runs the same statement again.
    std::string SelectedPKs;

private:
    void Form_Load();
    void Form_Activate();
    void cmdVATCategChange_Click();
    void ReportFailure(ui::MessageBoxPort& messages, const char* what, const std::exception& failure);

    Component& component_;
    std::unique_ptr<ui::Form> form_;
};

std::unique_ptr<ItemVatDialog> MakeItemDialog(Component& component);

}  // namespace qor::items
