// What the user does, as hardware input through SendInput: the system picks
// the window under the mouse (so a disabled control really gets no click)
// and the keyboard focus receives the keys.
#pragma once

#include <windows.h>

#include <string>

namespace qor::win32::testing {

// A press and release of the left button at the centre of the window.
void ClickAt(HWND window);
void PressKey(WORD virtualKey, bool shift = false);
// Characters typed as Unicode key strokes (what an input method sends).
void TypeText(const std::wstring& text);
// Selects the whole text of the focused box with Home, Shift+End.
void SelectAllText();

}  // namespace qor::win32::testing
