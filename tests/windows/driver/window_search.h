// Finding what a user sees: a top-level window of this process by its
// caption, and a control in it by its name, by its class and place in the
// focus order, or by the label beside it.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/wait_until.h"

namespace qor::win32::driver {

using namespace std::chrono_literals;

// A visible top-level window of this process whose caption is exactly caption (UTF-8),
// once it is ready for the user: its thread has put the focus inside it and
// answers again, so the show's activation (the dialog's defaults, its focus) has run.
// Throws DriverError, with what was last seen, when it is not so within the timeout.
HWND WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout = kPatience);
// Null when there is none now.
HWND FindWindowByCaption(const std::string& caption);
// Whether the window is gone or hidden, waiting at most the timeout.
bool WaitUntilGone(HWND window, std::chrono::milliseconds timeout = kPatience);

// The control whose window carries this name (the forms' "QorControlName" property).
HWND FindControlByName(HWND form, const std::string& name);
// The name a control carries, empty when it has none.
std::string ControlName(HWND control);
// Direct children of class className (e.g. L"Edit", L"ComboBox"), in z-order,
// which the form backend makes the focus order.
std::vector<HWND> ControlsOfClass(HWND form, const std::wstring& className);
// The first control of class className right of, or below, the label whose text is labelText.
HWND ControlBesideLabel(HWND form, const std::string& labelText, const std::wstring& className);

std::string WindowTextUtf8(HWND window);
std::wstring ClassOf(HWND window);

}  // namespace qor::win32::driver
