// The validate rule: in the modal loop, input that would move the focus (a
// click, Tab) waits for the focused control's validate handler.
#include "win32_form.h"

#include <algorithm>

namespace qor::win32 {

bool Win32Form::ValidateLeaving(const std::string& target) {
    const Win32Control* current = FocusedControl();
    if (!current || current->Name() == target) return true;
    const auto handler = handlers_.validate.find(current->Name());
    if (handler != handlers_.validate.end() && handler->second) {
        bool cancel = false;
        try {
            handler->second(cancel);
        } catch (...) {
            pending_ = std::current_exception();
            return false;
        }
        if (cancel) return false;
    }
    // The handler may have hidden the form or disabled the target.
    if (!shown_ || !Loaded()) return false;
    const auto found = controls_.find(target);
    return found != controls_.end() && found->second->Enabled();
}

bool Win32Form::MoveFocusByTab(bool backwards) {
    const std::vector<Win32Control*> order = TabOrder();
    if (order.empty()) return false;
    const Win32Control* current = FocusedControl();
    const auto at = std::find(order.begin(), order.end(), current);
    Win32Control* next = nullptr;
    if (at == order.end()) next = backwards ? order.back() : order.front();
    else if (backwards) next = at == order.begin() ? order.back() : *(at - 1);
    else next = at + 1 == order.end() ? order.front() : *(at + 1);
    if (next == current) return true;
    const std::string name = next->Name();
    if (!ValidateLeaving(name)) return false;
    Win32Control& target = *controls_.at(name);
    GiveFocus(target);
    // As the dialog manager does: tabbing into a text selects all of it.
    if (target.Kind() == ui::ControlKind::TextBox) SendMessageW(target.window(), EM_SETSEL, 0, -1);
    if (target.Kind() == ui::ControlKind::ComboBox) SendMessageW(target.window(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return true;
}

bool Win32Form::Intercept(const MSG& message) {
    if (!window_ || !message.hwnd) return false;
    if (message.hwnd != window_.get() && GetAncestor(message.hwnd, GA_ROOT) != window_.get()) return false;
    switch (message.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: {
            const Win32Control* target = ControlOf(message.hwnd);
            if (!target || !target->TakesFocus()) return false;
            // A disabled window gets no click of its own.
            if (!target->Enabled()) return true;
            // Cancelled: the press is dropped, so the release that follows
            // finds no pressed button and clicks nothing.
            return !ValidateLeaving(target->Name());
        }
        case WM_KEYDOWN:
            if (message.wParam == VK_TAB) {
                MoveFocusByTab(GetKeyState(VK_SHIFT) < 0);
                return true;
            }
            if (message.wParam == VK_RETURN) {
                Win32Control* focused = FocusedControl();
                if (focused && focused->Kind() == ui::ControlKind::Button) {
                    SendMessageW(focused->window(), BM_CLICK, 0, 0);
                    return true;
                }
            }
            return false;
        case WM_CHAR:
            // The Tab key moved the focus; its character belongs to no box.
            return message.wParam == L'\t';
        default: return false;
    }
}

}  // namespace qor::win32
