// The full path of a loaded module's file (the add-in's own DLL, not the host exe).
#pragma once

#include <windows.h>

#include <string>

namespace qor::win32 {

std::wstring ModuleFileName(HMODULE module);
// The folder of that file, without a trailing separator.
std::wstring ModuleFolder(HMODULE module);

}  // namespace qor::win32
