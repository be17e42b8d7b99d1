/*
 * Watches from its own thread for message boxes of this process, records what each one shows and
 * then presses its first button, so a check that raises a box does not wait for a person. The
 * thread starts with the object and polls until stop() ends it, joins it and hands back the
 * record. The list of boxes is shared between the two threads and guarded by the mutex.
 */
#include "com/box_watcher.h"

#include <chrono>

namespace qor::wintest {
namespace {

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

struct Search {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // #32770 is the window class of Windows dialogs, message boxes included. Returning FALSE ends
    // the enumeration at the first match.
    if (process == search.process && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK ReadControl(HWND control, LPARAM parameter) {
    auto& box = *reinterpret_cast<SeenBox*>(parameter);
    const std::wstring kind = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        if (IsWindowVisible(control)) box.buttons.push_back(WindowText(control));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        // An icon control counts only if it is visible and really holds an icon. The first other
        // static control with text supplies the box's text.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (IsWindowVisible(control) && SendMessageW(control, STM_GETICON, 0, 0) != 0) box.hasIcon = true;
        } else if (box.text.empty()) {
            box.text = WindowText(control);
        }
    }
    return TRUE;
}

}  // namespace

// The thread may enter run() at once, so the members that run() uses have to be initialised before
// thread_.
BoxWatcher::BoxWatcher() : thread_([this] { run(); }) {}

BoxWatcher::~BoxWatcher() { stop(); }

std::vector<SeenBox> BoxWatcher::stop() {
    running_ = false;
    // The destructor calls stop() again after an explicit call; the joinable test makes that
    // second call skip the join.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void BoxWatcher::run() {
    while (running_) {
        Search search{GetCurrentProcessId()};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            // Give the box a moment to finish building its controls.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            SeenBox box;
            box.title = WindowText(search.found);
            EnumChildWindows(search.found, ReadControl, reinterpret_cast<LPARAM>(&box));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(box);
            }
            // The first button: OK, or Yes.
            HWND first = GetDlgItem(search.found, IDOK);
            if (!first) first = GetDlgItem(search.found, IDYES);
            // Posted and not sent, so the watcher does not wait for the box to handle it. The loop
            // after it waits up to 100 times 20 ms, about two seconds, since a box still visible
            // at the next search would be recorded twice.
            PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(first ? GetDlgCtrlID(first) : IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(first));
            // Wait for it to go before looking again.
            for (int i = 0; i < 100 && IsWindow(search.found) && IsWindowVisible(search.found); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace qor::wintest
