// IDispatch::Invoke from the type library, accepting what script hosts pass:
// VBScript hands every variable over as a variant by reference, which
// type-library dispatch refuses for a typed by-reference parameter (short*,
// BSTR*, IDispatch**). Such arguments are unwrapped into typed temporaries,
// the call is dispatched, and the results are written back into the
// caller's variants, so that an out parameter reaches a script variable.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace qor::win32 {

HRESULT InvokeAcceptingVariantRefs(ITypeInfo* info, void* instance, DISPID member, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argError);

}  // namespace qor::win32
