// The COM object of the class clsMain: the dual interface _clsMain over a
// qor::clsMain bound to the DLL's component.
#pragma once

#include <windows.h>

namespace qor::win32 {

// Creates an object and answers the interface asked for.
HRESULT CreateClsMainObject(REFIID iid, void** object);

}  // namespace qor::win32
