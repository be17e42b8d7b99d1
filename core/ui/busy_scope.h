// Work that holds the user-interface thread shows the wait cursor over its
// form, so that a run of many seconds does not look like a hung application.
// The scope ends when it is destroyed, or earlier with End(): before a
// message the user has to answer, which is read with the normal arrow.
#pragma once

#include "ui/form.h"

namespace qor::ui {

class BusyScope {
public:
    // A scope that shows nothing (work without a form).
    BusyScope() noexcept : form_(nullptr) {}
    explicit BusyScope(Form& form) noexcept : form_(&form) { form.SetBusy(true); }
    ~BusyScope() { End(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    void End() noexcept {
        if (form_ == nullptr) return;
        form_->SetBusy(false);
        form_ = nullptr;
    }

private:
    Form* form_;  // not owned: the form outlives the work it shows
};

}  // namespace qor::ui
