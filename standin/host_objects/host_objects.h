// The host's object model offered the other way round: any HostSession (in
// practice the stand-in's session over ODBC) as IDispatch objects that answer
// the member names, call kinds and argument shapes the add-in's adapters use,
// so that the real DLL can be driven by a host of our own. A failure the host
// raises reaches the caller as DISP_E_EXCEPTION with its text in EXCEPINFO.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "host/host_model.h"
#include "host_adapters/com_ptr.h"

namespace qor::win32 {

// Null objects give a null pointer.
ComPtr<IDispatch> ExposeSession(std::shared_ptr<HostSession> session);
// The iterator of records chosen in a host list, as UpdateVATCateg receives it.
ComPtr<IDispatch> ExposeSelection(std::shared_ptr<HostIterator> selection);

}  // namespace qor::win32
