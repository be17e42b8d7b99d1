/*
 * Turns captions, control names and labels into window handles by enumerating this process's
 * top-level windows or walking a form's direct children. Text is fetched by messages to the owning
 * thread, so calls here can block while that thread is busy. Waiting for a window repeats the
 * caption search, then tests the focus and Settle until both agree. Nothing is cached between
 * calls: a handle describes the moment it was found.
 */
#include "driver/window_search.h"

#include <algorithm>

#include "driver/driver_error.h"
#include "driver/user_input.h"
#include "host_adapters/wide_text.h"

namespace qor::win32::driver {
namespace {

// WM_GETTEXT goes to the window's own thread: one busy in a handler is
// waited for within the bound, one that has stopped answering gives nothing.
std::wstring WideText(HWND window) {
    constexpr UINT kHow = SMTO_NORMAL | SMTO_ABORTIFHUNG;
    // Each of the two messages gets the full 30000 ms, so one call can last up to a minute.
    const auto bound = static_cast<UINT>(kPatience.count());
    DWORD_PTR length = 0, copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, kHow, bound, &length)) return {};
    // WM_GETTEXT counts the terminator in the buffer size, hence one character more than the
    // length.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), kHow, bound,
                             &copied))
        return {};
    // The copied count leaves out the terminator; cutting to it lets the result compare equal to a
    // plain caption, also when the text shrank between the messages.
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

struct CaptionSearch {
    std::wstring caption;
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<CaptionSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The text comes last, so that no message goes to another process's window or a hidden one,
    // whose thread could hold up the search.
    if (process == search.process && IsWindowVisible(window) && WideText(window) == search.caption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string WindowTextUtf8(HWND window) { return WideToUtf8(WideText(window)); }

HWND FindWindowByCaption(const std::string& caption) {
    // found starts null and stays so without a match. EnumWindows also returns FALSE when the
    // callback stops it, so its result tells nothing here.
    CaptionSearch search{Utf8ToWide(caption), GetCurrentProcessId()};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    HWND focus = nullptr;
    const bool ready = WaitUntil(
        [&] {
            // A window destroyed between polls is searched for afresh, since a dialog may be
            // replaced by another with the same caption.
            if (!found || !IsWindow(found)) found = FindWindowByCaption(caption);
            if (!found) return false;
            focus = FocusOf(found);
            return (focus == found || IsChild(found, focus)) && Settle(found);
        },
        timeout);
    if (ready) return found;
    if (!found) throw DriverError("no window \"" + caption + "\" appeared");
    const std::string where = focus ? WideToUtf8(ClassOf(focus)) + " \"" + WindowTextUtf8(focus) + "\"" : "nothing";
    throw DriverError("the window \"" + caption + "\" showed but was not ready for the user: its thread's focus is on " +
                      where + (IsChild(found, focus) || focus == found ? ", and the thread did not answer" : ""));
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout, 20ms);
}

std::string ControlName(HWND control) {
    // The property's value is a global atom number, not a pointer; a missing property reads as 0.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(control, L"QorControlName")));
    if (!atom) return {};
    wchar_t name[256] = {};
    const UINT length = GlobalGetAtomNameW(atom, name, 256);
    return WideToUtf8(std::wstring_view(name, length));
}

HWND FindControlByName(HWND form, const std::string& name) {
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ControlName(child) == name) return child;
    throw DriverError("no control " + name + " on \"" + WindowTextUtf8(form) + "\"");
}

std::vector<HWND> ControlsOfClass(HWND form, const std::wstring& className) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), className.c_str()) == 0) found.push_back(child);
    return found;
}

HWND ControlBesideLabel(HWND form, const std::string& labelText, const std::wstring& className) {
    HWND label = nullptr;
    const std::wstring wanted = Utf8ToWide(labelText);
    for (HWND child = GetWindow(form, GW_CHILD); child && !label; child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && WideText(child) == wanted) label = child;
    if (!label) throw DriverError("no label \"" + labelText + "\"");
    const RECT at = ScreenRect(label);
    HWND best = nullptr;
    long bestDistance = 0;
    for (HWND candidate : ControlsOfClass(form, className)) {
        const RECT r = ScreenRect(candidate);
        // For a label spanning x 10 to 90, y 100 to 116, a box at (100, 97) counts as right and
        // scores 90 - 12 = 78; one at (10, 130) counts as below and scores 0 + 120, so the first
        // wins.
        const bool right = r.left >= at.right - 2 && r.top < at.bottom && r.top + 40 > at.top;
        const bool below = r.top >= at.bottom - 2 && r.left < at.right;
        if (!right && !below) continue;
        const long distance = (r.left - at.left) + (r.top - at.top) * 4;
        // On a tie the candidate earlier in z-order stays.
        if (!best || distance < bestDistance) best = candidate, bestDistance = distance;
    }
    if (!best) throw DriverError("no control beside \"" + labelText + "\"");
    return best;
}

}  // namespace qor::win32::driver
