// What a user does with mouse and keyboard, as hardware input (SendInput):
// the system routes it to the window under the mouse or with the focus, so
// the forms' own rules (the leave check on a mouse press or Tab, a disabled
// control getting nothing) run as they do for a person. Called from a
// thread other than the one that shows the dialog; every call waits until
// the dialog's thread has taken the input in.
#pragma once

#include <windows.h>

#include <string>

namespace qor::win32::driver {

// A press and release of the left button at the centre of the window.
void Click(HWND window);
void PressKey(WORD virtualKey, bool shift = false);
// Characters as Unicode key strokes into whatever has the focus (UTF-8 in).
void TypeText(const std::string& text);
// Clicks into the text box (or a combo box's edit field), selects all of
// its text and types the new text over it.
void TypeInto(HWND control, const std::string& text);
// Opens the combo box's list with its arrow and clicks the entry at index.
// Throws DriverError when the box does not then show that entry as selected.
void ChooseEntry(HWND combo, int index);
// The entry's position in the list, or -1.
int EntryIndex(HWND combo, const std::string& text);
int SelectedIndex(HWND combo);
// The close box of the window's title bar (WM_SYSCOMMAND SC_CLOSE).
void CloseByCloseBox(HWND window);
// Waits until the thread of the window has handled what was sent so far;
// false when it did not answer within the bound (it is busy, or hangs).
bool Settle(HWND window);
// The focus of the thread that owns the window (null: none).
HWND FocusOf(HWND window);

}  // namespace qor::win32::driver
