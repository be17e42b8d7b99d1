// The window procedure: the messages a form handles, and handlers kept from
// letting an exception through the system's code.
#include "win32_form.h"

#include <functional>

namespace qor::win32 {

template <typename Call>
void Win32Form::Guarded(Call&& call) {
    try {
        call();
    } catch (...) {
        pending_ = std::current_exception();
        shown_ = false;
        // Wakes the modal loop if the handler ran outside its dispatch.
        if (window_) PostMessageW(window_.get(), WM_NULL, 0, 0);
    }
}

void Win32Form::OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from) return;
    Win32Control* control = ControlOf(from);
    if (!control) return;
    const UINT code = HIWORD(wParam);
    if (control->Kind() == ui::ControlKind::Button && code == BN_CLICKED) {
        const auto handler = handlers_.click.find(control->Name());
        if (handler != handlers_.click.end() && handler->second) {
            const std::function<void()> click = handler->second;
            Guarded(click);
        }
    } else if (control->Kind() == ui::ControlKind::ComboBox && code == CBN_EDITCHANGE) {
        control->ForgetListSelection();
    }
}

LRESULT Win32Form::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: OnCommand(wParam, lParam); return 0;
        case WM_SETCURSOR:
            // The controls ask their parent first: the whole form shows the wait.
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            // The close box unloads; the next show loads afresh.
            Unload();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (const Win32Control* focused = ControlOf(GetFocus())) lastFocused_ = focused->Name();
            } else if (shown_ && controls_.count(lastFocused_)) {
                const Win32Control& kept = *controls_.at(lastFocused_);
                if (kept.Enabled()) {
                    ::SetFocus(kept.window());
                    return 0;
                }
            }
            break;
        case WM_NCDESTROY: Forget(); break;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Form::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through the system's code that called us.
    try {
        return form->Handle(window, message, wParam, lParam);
    } catch (...) {
        if (!form->pending_) form->pending_ = std::current_exception();
        form->shown_ = false;
        return 0;
    }
}

}  // namespace qor::win32
