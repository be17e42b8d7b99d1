/*
 * Turns clicks, keys and text into INPUT records and hands each gesture to SendInput as one batch,
 * so that other input cannot slip between its events.
 */
#include "user_input.h"

#include <vector>

namespace qor::win32::testing {

namespace {

INPUT KeyStroke(WORD virtualKey, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

void ClickAt(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The button events carry no position and act where the cursor is, so it is moved first; edges
    // 100 and 300 give 200.
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send({down, up});
}

void PressKey(WORD virtualKey, bool shift) {
    std::vector<INPUT> inputs;
    // Shift goes down before the key and up after it, or it would stay held for later input.
    if (shift) inputs.push_back(KeyStroke(VK_SHIFT, 0, 0));
    inputs.push_back(KeyStroke(virtualKey, 0, 0));
    inputs.push_back(KeyStroke(virtualKey, 0, KEYEVENTF_KEYUP));
    if (shift) inputs.push_back(KeyStroke(VK_SHIFT, 0, KEYEVENTF_KEYUP));
    Send(inputs);
}

void TypeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (const wchar_t c : text) {
        // With KEYEVENTF_UNICODE the virtual key must be 0 and the scan code holds one UTF-16
        // unit; a surrogate pair goes as two strokes.
        inputs.push_back(KeyStroke(0, c, KEYEVENTF_UNICODE));
        inputs.push_back(KeyStroke(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
    Send(inputs);
}

void SelectAllText() {
    PressKey(VK_HOME);
    PressKey(VK_END, true);
}

}  // namespace qor::win32::testing
