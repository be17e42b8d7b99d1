// A picture of what is on the screen: one window's rectangle, or the whole
// screen, copied from the screen's device context into a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace qor::win32::driver {

// window null: the whole screen. Throws DriverError when the file cannot be written.
void SaveScreenshot(HWND window, const std::wstring& bmpPath);

}  // namespace qor::win32::driver
