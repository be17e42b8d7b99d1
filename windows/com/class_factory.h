// The class object of clsMain.
#pragma once

#include <windows.h>

namespace qor::win32 {

HRESULT GetClsMainFactory(REFIID iid, void** object);

}  // namespace qor::win32
