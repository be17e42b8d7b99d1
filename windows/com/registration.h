// Self-registration from the registry table that the installer packages are
// made from too: the programmatic identifier, the class with its in-process
// server and threading model, and the type library.
#pragma once

#include <windows.h>

namespace qor::win32 {

HRESULT RegisterServer();
// Removes what RegisterServer wrote; what is already missing is fine. The
// values shared with the other architecture stay while its class is registered.
HRESULT UnregisterServer();

}  // namespace qor::win32
