// What a user does with the add-in's dialogs, done from a second thread of
// the host's process: find a window by its caption, read and choose in its
// controls, click its buttons, answer its message boxes, and ask for a
// screenshot. Every wait has a limit; nothing here blocks on the dialog's
// own thread (clicks are posted, so a message box that a click opens never
// holds the driver).
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/wait_until.h"

namespace qor::demo {

using namespace std::chrono_literals;

struct SeenMessage {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
};

class DialogDriver {
public:
    // shots: the folder for the screenshots (BMP files).
    explicit DialogDriver(std::wstring shots) : shots_(std::move(shots)) {}

    // A visible top-level window of this process with this caption, ready for
    // the user (its activation has run); null after the limit, and Missed() says what was seen.
    HWND WaitForWindow(const std::wstring& caption, std::chrono::milliseconds limit = win32::driver::kPatience) const;
    bool WaitUntilGone(HWND window, std::chrono::milliseconds limit = win32::driver::kPatience) const;
    bool WaitUntilEnabled(HWND window, std::chrono::milliseconds limit = win32::driver::kPatience) const;
    // A message box (dialog class #32770) of this process whose text begins with
    // prefix, read once it is ready; no window after the limit, and Missed() says what was seen.
    SeenMessage WaitForMessage(const std::wstring& prefix,
                               std::chrono::milliseconds limit = win32::driver::kPatience) const;
    // What the last wait that came back empty saw instead.
    const std::string& Missed() const { return missed_; }
    // Presses one of a message box's buttons (IDOK, IDYES, IDNO).
    void Answer(const SeenMessage& box, int button) const;

    static std::wstring TextOf(HWND window);
    // Clicks a button as the mouse would: focus moves to it, then it is pressed.
    static void Click(HWND button);
    // Chooses the entry at position in a combo box and tells the form, as a choice from its list does.
    static void Choose(HWND combo, int position);
    static int ChosenPosition(HWND combo);
    static std::wstring ComboEntry(HWND combo, int position);
    // Selects exactly the rows of a report list view whose first column is one of codes.
    static int SelectRows(HWND list, const std::vector<std::wstring>& codes);

    // "<shots>\\<name>.bmp" of the window, or of the whole screen when null; false when it cannot be written.
    bool Screenshot(const std::wstring& name, HWND window) const;

private:
    std::wstring shots_;
    mutable std::string missed_;
};

}  // namespace qor::demo
