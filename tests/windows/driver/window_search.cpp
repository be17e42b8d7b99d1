/*
 * Looks up windows and controls for the driver and reads their texts and classes. Top-level
 * windows are found by caption within this process; controls are then found on a form by their
 * name property, their class or their place beside a label. Searches by name or label throw
 * DriverError when nothing fits, whereas FindWindowByCaption gives null and ControlsOfClass an
 * empty list. Only direct children of the form are examined.
 */
#include "driver/window_search.h"

#include <thread>

#include "driver/driver_error.h"
#include "host_adapters/wide_text.h"

namespace qor::win32::driver {
namespace {

std::wstring WideText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra place holds the terminating null: "OK" has length 2, buffer 3 and 2 characters
    // copied. The reported length may exceed the real one, so the text is cut to what was copied.
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

struct CaptionSearch {
    std::wstring caption;
    DWORD process;
    HWND found = nullptr;
};

// Captions must match exactly, case included. The process test comes first, so texts of other
// programs' windows are not read.
BOOL CALLBACK MatchCaption(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<CaptionSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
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
    // Class names beyond 63 characters are cut. If the call fails the zeroed buffer gives an empty
    // string.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string WindowTextUtf8(HWND window) { return WideToUtf8(WideText(window)); }

HWND FindWindowByCaption(const std::string& caption) {
    CaptionSearch search{Utf8ToWide(caption), GetCurrentProcessId()};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The search runs before the clock is read, so a zero timeout still gets one look.
    do {
        if (HWND found = FindWindowByCaption(caption)) {
            // Let the window finish its activation (the dialog's defaults, its focus).
            std::this_thread::sleep_for(300ms);
            return found;
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    throw DriverError("no window \"" + caption + "\" appeared");
}

// A window that is only hidden counts as gone, just like a destroyed one.
bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string ControlName(HWND control) {
    // The property's value is a global atom, not a pointer to text. A control without the property
    // gives 0 and so an empty name.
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

// Takes the nearest control of the class that lies right of the label or below it. Take a label at
// left 10, top 100, right 90, bottom 115: a field at (100, 98) scores 90 - 2 * 4 = 82, one at (10,
// 130) scores 0 + 30 * 4 = 120, and the first wins.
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
        // Allows 2 pixels of overlap, and a top edge less than 40 pixels above the label's, so a
        // taller control in the same row still counts.
        const bool right = r.left >= at.right - 2 && r.top < at.bottom && r.top + 40 > at.top;
        const bool below = r.top >= at.bottom - 2 && r.left < at.right;
        if (!right && !below) continue;
        // Vertical offset weighs four times as much, which favours the label's own row.
        const long distance = (r.left - at.left) + (r.top - at.top) * 4;
        // Scores can be negative, so the first candidate is taken by the null test and not by
        // comparing with the initial 0. On a tie the earlier child stays.
        if (!best || distance < bestDistance) best = candidate, bestDistance = distance;
    }
    if (!best) throw DriverError("no control beside \"" + labelText + "\"");
    return best;
}

}  // namespace qor::win32::driver
