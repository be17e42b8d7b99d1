/*
 * Turns a C++ exception into a failure HRESULT plus a description in the thread's error object.
 * FailureFromCurrentException rethrows the exception in flight to learn its type, Describe widens
 * its text, and SetComError stores that text and hands the code back.
 */
#include "com/com_errors.h"

#include <oleauto.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "QorERPSwitchTAXCategory.h"
#include "host/host_model.h"
#include "host_adapters/com_ptr.h"
#include "host_adapters/dispatch_caller.h"
#include "host_adapters/wide_text.h"
#include "ui/form.h"

namespace qor::win32 {
namespace {

std::wstring Describe(const std::exception& e) {
    try {
        return Utf8ToWide(e.what());
    } catch (...) {
        return L"an error whose text is not valid UTF-8";
    }
}

}  // namespace

HRESULT SetComError(HRESULT hr, const std::wstring& description) {
    ComPtr<ICreateErrorInfo> create;
    // If no error object can be made, the caller still gets hr, just without a description.
    if (SUCCEEDED(CreateErrorInfo(create.put()))) {
        create->SetGUID(IID__clsMain);
        create->SetSource(const_cast<LPOLESTR>(kErrorSource));
        create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        const ComPtr<IErrorInfo> info = create.query<IErrorInfo>(IID_IErrorInfo);
        if (info) SetErrorInfo(0, info.get());
    }
    return hr;
}

HRESULT FailureFromCurrentException() noexcept {
    try {
        // Rethrowing needs an exception in flight; with none, this ends the process through
        // std::terminate.
        throw;
    } catch (const DispatchFailure& e) {
        // The host's own failure goes back as the host's code.
        return SetComError(FAILED(e.hresult()) ? e.hresult() : E_FAIL, Describe(e));
    } catch (const HostFailure& e) {
        return SetComError(E_FAIL, Describe(e));
    } catch (const ValueTypeError& e) {
        // Handlers are tried in order: NullArgument derives from std::exception, so below that
        // handler it would yield E_FAIL instead of E_POINTER.
        return SetComError(DISP_E_TYPEMISMATCH, Describe(e));
    } catch (const NullArgument& e) {
        return SetComError(E_POINTER, Describe(e));
    } catch (const std::bad_alloc&) {
        return SetComError(E_OUTOFMEMORY, L"out of memory");
    } catch (const std::exception& e) {
        return SetComError(E_FAIL, Describe(e));
    } catch (...) {
        return SetComError(E_UNEXPECTED, L"an unexpected error");
    }
}

}  // namespace qor::win32
