/*
 * Drives dialogs from another thread by window messages, with the polling, window search and
 * screenshots left to the driver library. A caller first waits for a window or message box, then
 * passes the handle it got to the steps that read, choose or click. State changes and reads are
 * sent, so they are complete on return, while clicks and notifications are posted and need a
 * further wait to see their effect. The waits for a window and for a message share missed_, which
 * each overwrites; the other waits leave it alone.
 */
#include "dialog_driver.h"

#include <commctrl.h>

#include "driver/driver_error.h"
#include "driver/message_boxes.h"
#include "driver/screenshot.h"
#include "driver/wait_until.h"
#include "driver/window_search.h"
#include "host_adapters/wide_text.h"

namespace qor::demo {

namespace drv = qor::win32::driver;

std::wstring DialogDriver::TextOf(HWND window) { return win32::Utf8ToWide(drv::WindowTextUtf8(window)); }

HWND DialogDriver::WaitForWindow(const std::wstring& caption, std::chrono::milliseconds limit) const {
    try {
        missed_.clear();
        return drv::WaitForWindow(win32::WideToUtf8(caption), limit);
    } catch (const drv::DriverError& e) {
        missed_ = e.what();
        return nullptr;
    }
}

bool DialogDriver::WaitUntilGone(HWND window, std::chrono::milliseconds limit) const {
    return drv::WaitUntilGone(window, limit);
}

bool DialogDriver::WaitUntilEnabled(HWND window, std::chrono::milliseconds limit) const {
    return drv::WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, limit);
}

SeenMessage DialogDriver::WaitForMessage(const std::wstring& prefix, std::chrono::milliseconds limit) const {
    drv::MessageBoxSeen shown;
    std::wstring text;
    const bool found = drv::WaitUntil(
        [&] {
            // The zero wait leaves the limit to the outer loop. A box with another text does not
            // end the wait, so the expected one may still follow it.
            if (!drv::TryWaitForMessageBox(shown, 0ms)) return false;
            text = win32::Utf8ToWide(shown.text);
            return text.rfind(prefix, 0) == 0;
        },
        limit);
    missed_ = found ? std::string() : shown.window ? "the box shown says \"" + shown.text + "\"" : "no box shown";
    SeenMessage box;
    if (!found) return box;
    box.window = shown.window;
    box.title = win32::Utf8ToWide(shown.title);
    box.text = text;
    return box;
}

void DialogDriver::Answer(const SeenMessage& box, int button) const {
    HWND control = GetDlgItem(box.window, button);
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    // Without this wait, the next WaitForMessage could find the box just answered.
    WaitUntilGone(box.window);
}

void DialogDriver::Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void DialogDriver::Choose(HWND combo, int position) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // CB_SETCURSEL does not notify the parent, so the form would miss the choice without this
    // message.
    PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

int DialogDriver::ChosenPosition(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

std::wstring DialogDriver::ComboEntry(HWND combo, int position) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length == CB_ERR) return L"";
    // The reported length excludes the terminator: 5 characters need a buffer of 6, cut back to 5
    // below.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

int DialogDriver::SelectRows(HWND list, const std::vector<std::wstring>& codes) {
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED;
    // Item index -1 applies the cleared state to every row.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    int selected = 0;
    for (const std::wstring& code : codes) {
        LVFINDINFOW find{};
        find.flags = LVFI_STRING;
        find.psz = code.c_str();
        const auto row = SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
        // A code without a row is skipped, so the result can be below codes.size(); a repeated
        // code counts twice.
        if (row < 0) continue;
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        ++selected;
    }
    return selected;
}

bool DialogDriver::Screenshot(const std::wstring& name, HWND window) const {
    // With no folder set, skipping the picture counts as success.
    if (shots_.empty()) return true;
    try {
        win32::driver::SaveScreenshot(window, shots_ + L"\\" + name + L".bmp");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qor::demo
