#include "driver/user_input.h"

#include <thread>
#include <vector>

#include "driver/driver_error.h"
#include "driver/wait_until.h"
#include "driver/window_search.h"
#include "host_adapters/wide_text.h"

namespace qor::win32::driver {
namespace {

using namespace std::chrono_literals;

// With KEYEVENTF_UNICODE the scan field carries a UTF-16 unit and the virtual key must be 0;
// otherwise the virtual key decides.
INPUT KeyStroke(WORD virtualKey, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

// SendInput returns how many events it inserted; fewer than asked means the input was blocked.
// Events of one call are not mixed with other input.
void Send(std::vector<INPUT> inputs) {
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        throw DriverError("the input was not taken");
}

// The point is in screen coordinates and decides which window gets the click. target only says
// which top-level window to bring forward and whose thread to wait for.
void ClickAtScreen(HWND target, POINT at) {
    HWND root = GetAncestor(target, GA_ROOT);
    if (root && GetForegroundWindow() != root) SetForegroundWindow(root);
    SetCursorPos(at.x, at.y);
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send({down});
    std::this_thread::sleep_for(30ms);
    Send({up});
    Settle(target);
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

COMBOBOXINFO InfoOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(combo, &info)) throw DriverError("not a combo box");
    return info;
}

// The focus of the thread of the foreground window, where keys go.
HWND FocusWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(0, &info) ? info.hwndFocus : nullptr;
}

}  // namespace

bool Settle(HWND window) {
    // A sent message is handled only when the thread asks for messages again,
    // that is after the input before it; twice, since input may post more.
    // The bound is a loaded machine's: a thread that is merely slow is waited
    // for. It is asked in short turns, because a window that the input hid (a
    // dialog's last button) may belong to a thread that has left its loop for
    // good: then there is nothing more to wait for.
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(60ms);
        const bool handled = WaitUntil([window] {
            DWORD_PTR ignored = 0;
            return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 100, &ignored) != 0 ||
                   !IsWindowVisible(window);
        });
        if (!handled) return false;
    }
    return true;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

void Click(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    ClickAtScreen(window, CentreOf(rect));
}

// Shift encloses the key within one batch, so it cannot stay down between two calls.
void PressKey(WORD virtualKey, bool shift) {
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyStroke(VK_SHIFT, 0, 0));
    inputs.push_back(KeyStroke(virtualKey, 0, 0));
    inputs.push_back(KeyStroke(virtualKey, 0, KEYEVENTF_KEYUP));
    if (shift) inputs.push_back(KeyStroke(VK_SHIFT, 0, KEYEVENTF_KEYUP));
    Send(inputs);
    if (HWND focus = FocusWindow()) Settle(focus);
    else std::this_thread::sleep_for(150ms);
}

void TypeText(const std::string& text) {
    std::vector<INPUT> inputs;
    // Works per UTF-16 unit: "é" is two bytes of UTF-8 but one unit, thus one press and one
    // release. A character outside the basic plane takes two such pairs.
    for (const wchar_t c : Utf8ToWide(text)) {
        inputs.push_back(KeyStroke(0, c, KEYEVENTF_UNICODE));
        inputs.push_back(KeyStroke(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
    if (!inputs.empty()) Send(inputs);
    if (HWND focus = FocusWindow()) Settle(focus);
}

void TypeInto(HWND control, const std::string& text) {
    HWND field = control;
    // A combo box's own centre need not lie on its edit field, so the inner window is clicked.
    if (_wcsicmp(ClassOf(control).c_str(), L"ComboBox") == 0) field = InfoOf(control).hwndItem;
    Click(field);
    PressKey(VK_HOME);
    // Home followed by Shift+End selects one line, which suits single-line fields.
    PressKey(VK_END, true);
    TypeText(text);
}

int EntryIndex(HWND combo, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    // Starting at -1 searches the list from its first entry. The whole text must match, though
    // upper and lower case count as equal.
    const LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(wide.c_str()));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

int SelectedIndex(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void ChooseEntry(HWND combo, int index) {
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) throw DriverError("the combo box has no entry " + std::to_string(index));
    COMBOBOXINFO info = InfoOf(combo);
    // The arrow of the closed box: the press moves the focus there, as a person's would.
    RECT arrow = info.rcButton;
    MapWindowPoints(combo, HWND_DESKTOP, reinterpret_cast<POINT*>(&arrow), 2);
    ClickAtScreen(combo, CentreOf(arrow));
    const auto dropped = [combo] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    if (!WaitUntil(dropped)) throw DriverError("the list of the combo box did not open");
    info = InfoOf(combo);
    SendMessageW(info.hwndList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    Settle(combo);
    RECT item{};
    if (SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ==
        LB_ERR)
        throw DriverError("the entry is not in the open list");
    MapWindowPoints(info.hwndList, HWND_DESKTOP, reinterpret_cast<POINT*>(&item), 2);
    ClickAtScreen(combo, CentreOf(item));
    if (!WaitUntil([&] { return !dropped() && SelectedIndex(combo) == index; }))
        throw DriverError("the combo box shows entry " + std::to_string(SelectedIndex(combo)) + ", not " +
                          std::to_string(index) + (dropped() ? ", its list still open" : ""));
}

void CloseByCloseBox(HWND window) {
    // Posted, so a question the window asks on closing does not block the caller here.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle(window);
}

}  // namespace qor::win32::driver
