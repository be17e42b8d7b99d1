#include "driver/message_boxes.h"

#include "driver/driver_error.h"
#include "driver/user_input.h"
#include "driver/window_search.h"

namespace qor::win32::driver {
namespace {

// Accepts the first visible window of this process with the system's dialog class. Other dialogs
// built on that class match as well, so none should be open while a box is awaited. FALSE ends the
// enumeration.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    auto& found = *reinterpret_cast<HWND*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
        found = window;
        return FALSE;
    }
    return TRUE;
}

// The system's shared icons are one handle per process, so the box's icon
// tells which one it shows.
int IconKind(HICON icon) {
    if (!icon) return 0;
    const struct {
        LPCWSTR id;
        int flag;
    } kinds[] = {{IDI_HAND, MB_ICONSTOP}, {IDI_QUESTION, MB_ICONQUESTION},
                 {IDI_EXCLAMATION, MB_ICONEXCLAMATION}, {IDI_ASTERISK, MB_ICONINFORMATION}};
    for (const auto& kind : kinds)
        if (LoadIconW(nullptr, kind.id) == icon) return kind.flag;
    return -1;
}

// The first visible static control with text supplies the message; later ones are passed over.
// Buttons are added in the order the enumeration meets them. TRUE on every path keeps it going to
// the last control.
BOOL CALLBACK ReadControl(HWND control, LPARAM parameter) {
    auto& box = *reinterpret_cast<MessageBoxSeen*>(parameter);
    const std::wstring kind = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (!IsWindowVisible(control)) return TRUE;
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        box.buttons.push_back(WindowTextUtf8(control));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        // The control type is a number in the low style bits, not a flag, so it has to be masked
        // out and compared whole.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            box.icon = IconKind(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)));
        } else if (box.text.empty()) {
            box.text = WindowTextUtf8(control);
        }
    }
    return TRUE;
}

}  // namespace

HWND FindMessageBox() {
    HWND found = nullptr;
    // The result is ignored: EnumWindows also returns FALSE when the callback stops it on a match.
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

MessageBoxSeen WaitForMessageBox(std::chrono::milliseconds timeout) {
    MessageBoxSeen box;
    if (!TryWaitForMessageBox(box, timeout)) throw DriverError("no message box appeared");
    return box;
}

bool TryWaitForMessageBox(MessageBoxSeen& box, std::chrono::milliseconds timeout) {
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = FindMessageBox()) != nullptr; }, timeout)) return false;
    // Shown is not yet ready: read it again until its buttons are there and
    // its own loop answers; what was last read stands if it never is.
    WaitUntil([&] {
        box = MessageBoxSeen{};
        box.window = window;
        box.title = WindowTextUtf8(window);
        EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&box));
        return !IsWindow(window) || (!box.buttons.empty() && Settle(window));
    });
    return true;
}

void Answer(const MessageBoxSeen& box, int buttonId) {
    HWND button = GetDlgItem(box.window, buttonId);
    if (!button) throw DriverError("the message box has no button " + std::to_string(buttonId));
    const HWND owner = GetWindow(box.window, GW_OWNER);
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    if (!WaitUntilGone(box.window)) throw DriverError("the message box stayed after its answer");
    // The box gives its owner back to the user (enabled again) before the
    // user's next step, unless the answer ends the owner or brings the next
    // box; what the owner's thread does after the box is the next step's to wait for.
    if (owner) WaitUntil([owner] { return IsWindowEnabled(owner) || !IsWindowVisible(owner) || FindMessageBox(); });
}

}  // namespace qor::win32::driver
