// The check groups of the Windows tier's compiled client.
#pragma once

#include <string>

#include "support/check.h"

namespace qor::wintest {

// Through CoCreateInstance and the registered class.
void RunComChecks(Checks& checks);
// The host adapters and VARIANT conversions, linked in directly.
void RunAdapterChecks(Checks& checks);
// On the DLL file itself: its exports, version resource and the Win32 ports.
void RunModuleChecks(Checks& checks, const std::wstring& dllPath);

}  // namespace qor::wintest
