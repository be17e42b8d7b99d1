// The wait cursor over a form whose handler is at work.
#include "win32_form.h"

namespace qor::win32 {

bool Win32Form::MouseOver(POINT& at) const {
    if (!window_ || !GetCursorPos(&at)) return false;
    const HWND under = WindowFromPoint(at);
    return under && (under == window_.get() || IsChild(window_.get(), under));
}

void Win32Form::SetBusy(bool busy) noexcept {
    busy_ = busy;
    POINT at{};
    if (!MouseOver(at)) return;
    // The work holds this thread, so no WM_SETCURSOR comes until it ends:
    // the cursor changes now, not at the next move of the mouse.
    if (busy) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return;
    }
    // Afterwards the window under the mouse chooses again (an arrow, or the
    // text cursor of a text box), as a move of the mouse would make it.
    const HWND under = WindowFromPoint(at);
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (!SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE)))
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

}  // namespace qor::win32
