// Self-registration: the programmatic identifier, the class with its
// in-process server and threading model, and the type library.
#pragma once

#include <windows.h>

namespace qor::win32 {

inline constexpr const wchar_t* kProgId = L"QorERPSwitchTAXCategory.clsMain";

HRESULT RegisterServer();
// Removes everything RegisterServer wrote; what is already missing is fine.
HRESULT UnregisterServer();

}  // namespace qor::win32
