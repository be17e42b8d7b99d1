// Where a form's focus is, and where it goes back to when the form is shown
// or activated again.
#include "win32_form.h"

#include <algorithm>

namespace qor::win32 {

// Tries the remembered control, then the first in tab order, and at last the form window itself,
// so that the keyboard input still arrives at the form.
void Win32Form::RestoreFocus() {
    const auto kept = controls_.find(lastFocused_);
    if (kept != controls_.end() && kept->second->TakesFocus() && kept->second->Enabled()) {
        ::SetFocus(kept->second->window());
        return;
    }
    const std::vector<Win32Control*> order = TabOrder();
    if (order.empty()) {
        ::SetFocus(window_.get());
        return;
    }
    GiveFocus(*order.front());
}

// Climbs from the window to the one directly below the form, so the edit field inside a combo box
// leads to the combo box. The form window itself, null and windows outside the form give null.
Win32Control* Win32Form::ControlOf(HWND window) const {
    if (!window_) return nullptr;
    while (window && window != window_.get()) {
        HWND parent = GetAncestor(window, GA_PARENT);
        if (parent == window_.get()) {
            for (const auto& [name, control] : controls_)
                if (control->window() == window) return control.get();
            return nullptr;
        }
        window = parent;
    }
    return nullptr;
}

Win32Control* Win32Form::FocusedControl() const {
    if (!window_) return nullptr;
    if (GetActiveWindow() != window_.get()) {
        // Another window (a message box) is active: the form's focus is the
        // control it will get back.
        const auto kept = controls_.find(lastFocused_);
        return kept == controls_.end() ? nullptr : kept->second.get();
    }
    return ControlOf(GetFocus());
}

void Win32Form::GiveFocus(Win32Control& control) {
    // Stored before the call: if ::SetFocus activates the form, WM_ACTIVATE gives the focus to the
    // control named here.
    lastFocused_ = control.Name();
    ::SetFocus(control.window());
}

void Win32Form::ControlDisabled(const Win32Control& control) {
    // Otherwise the form would still name a disabled control as the one to return to.
    if (lastFocused_ == control.Name()) lastFocused_.clear();
    if (window_ && ControlOf(GetFocus()) == &control) ::SetFocus(window_.get());
}

std::vector<Win32Control*> Win32Form::TabOrder() const {
    std::vector<Win32Control*> order;
    for (const auto& [name, control] : controls_)
        if (control->TakesFocus() && control->Enabled()) order.push_back(control.get());
    // The map is sorted by name, so controls with equal tabOrder stay in name order.
    std::stable_sort(order.begin(), order.end(), [](const Win32Control* a, const Win32Control* b) {
        return a->layout().tabOrder < b->layout().tabOrder;
    });
    return order;
}

}  // namespace qor::win32
