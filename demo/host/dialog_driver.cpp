/*
 * Operates the dialogs and message boxes of its own process through window messages, from a thread
 * other than theirs. The waiting methods poll until a window appears, goes or is enabled, and the
 * acting methods then work on the handle found. Clicks and notifications are posted, not sent,
 * because a handler that opens a modal dialog would otherwise hold the driver until it closed. The
 * list messages carry plain pointers, which works only inside one process.
 */
#include "dialog_driver.h"

#include <commctrl.h>

#include <thread>

#include "driver/screenshot.h"
#include "driver/window_search.h"
#include "host_adapters/wide_text.h"

namespace qor::demo {
namespace {

// Tests once more after the deadline, so a success during the last sleep still counts and a limit
// of zero tests exactly once.
template <class Test>
bool PollUntil(std::chrono::milliseconds limit, Test&& test) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (test()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return test();
}

using qor::win32::driver::ClassOf;

// Travels through the LPARAM of the enumeration callbacks, carrying the question in and the found
// window out. A callback returns FALSE to stop at the first match.
struct TopSearch {
    DWORD process;
    bool messageBox;
    std::wstring wanted;  // caption (window) or text prefix (message box)
    HWND found = nullptr;
};

BOOL CALLBACK FindText(HWND child, LPARAM parameter) {
    auto& search = *reinterpret_cast<TopSearch*>(parameter);
    if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) return TRUE;
    const std::wstring text = DialogDriver::TextOf(child);
    // A prefix test: "Done" matches "Done: 3 rows" but not "Not Done". Statics without text are
    // passed over, even for an empty prefix.
    if (!text.empty() && text.rfind(search.wanted, 0) == 0) {
        search.found = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindTop(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<TopSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process || !IsWindowVisible(window)) return TRUE;
    if (search.messageBox) {
        // This is the system's dialog class, shared by message boxes and ordinary dialogs, so the
        // text of a Static inside has to decide.
        if (ClassOf(window) != L"#32770") return TRUE;
        TopSearch inner{search.process, true, search.wanted};
        EnumChildWindows(window, FindText, reinterpret_cast<LPARAM>(&inner));
        if (inner.found) {
            search.found = window;
            return FALSE;
        }
        return TRUE;
    }
    if (DialogDriver::TextOf(window) == search.wanted) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring DialogDriver::TextOf(HWND window) {
    // WM_GETTEXT goes to the window's own thread; a dialog busy in a handler
    // would hold it, so read with a limit.
    wchar_t text[2048] = {};
    // A timeout gives the same empty string as a window without text. Longer texts are cut to 2047
    // characters.
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        return L"";
    return text;
}

HWND DialogDriver::WaitForWindow(const std::wstring& caption, std::chrono::milliseconds limit) const {
    TopSearch search{GetCurrentProcessId(), false, caption};
    PollUntil(limit, [&] {
        EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

bool DialogDriver::WaitUntilGone(HWND window, std::chrono::milliseconds limit) const {
    return qor::win32::driver::WaitUntilGone(window, limit);
}

bool DialogDriver::WaitUntilEnabled(HWND window, std::chrono::milliseconds limit) const {
    // An owner is disabled while its modal dialog is open, so this can wait for that dialog to
    // end. A destroyed window never counts as enabled.
    return PollUntil(limit, [&] { return IsWindowEnabled(window) != FALSE; });
}

SeenMessage DialogDriver::WaitForMessage(const std::wstring& prefix, std::chrono::milliseconds limit) const {
    TopSearch search{GetCurrentProcessId(), true, prefix};
    PollUntil(limit, [&] {
        EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    SeenMessage box;
    // On a timeout the returned window is null, which callers must check before they answer.
    if (!search.found) return box;
    // Let the box finish drawing before anyone looks at it.
    std::this_thread::sleep_for(300ms);
    box.window = search.found;
    box.title = TextOf(search.found);
    // FindTop keeps only the box itself, so the matching Static is looked up again for its full
    // text.
    TopSearch inner{GetCurrentProcessId(), true, prefix};
    EnumChildWindows(search.found, FindText, reinterpret_cast<LPARAM>(&inner));
    if (inner.found) box.text = TextOf(inner.found);
    return box;
}

void DialogDriver::Answer(const SeenMessage& box, int button) const {
    HWND control = GetDlgItem(box.window, button);
    // Imitates the button's own notification: for IDOK, which is 1, the low word is 1 and the high
    // word BN_CLICKED.
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    WaitUntilGone(box.window, 10s);
}

void DialogDriver::Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void DialogDriver::Choose(HWND combo, int position) {
    // CB_SETCURSEL does not notify the parent, so the change message is posted by hand, after the
    // new position is in place.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Gives -1 (CB_ERR) when nothing is chosen.
int DialogDriver::ChosenPosition(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

std::wstring DialogDriver::ComboEntry(HWND combo, int position) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length == CB_ERR) return L"";
    // The length leaves out the terminator: an entry of 5 characters needs room for 6 and is then
    // cut back to 5.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

int DialogDriver::SelectRows(HWND list, const std::vector<std::wstring>& codes) {
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED;
    // Row -1 addresses all rows; a zero state under the LVIS_SELECTED mask clears the earlier
    // selection.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    int selected = 0;
    for (const std::wstring& code : codes) {
        LVFINDINFOW find{};
        find.flags = LVFI_STRING;
        find.psz = code.c_str();
        const auto row = SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
        // A code not in the list is skipped, so a result below codes.size() tells the caller that
        // rows are missing. A code given twice counts twice.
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
    // Without a folder, taking no picture counts as success; a failed capture is reported as
    // false, not thrown.
    if (shots_.empty()) return true;
    try {
        win32::driver::SaveScreenshot(window, shots_ + L"\\" + name + L".bmp");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qor::demo
