/*
 * Makes each entry call the same way: a new add-in, the session wrapped as IDispatch, then the
 * method's HRESULT and its own result folded into one value. The wrappers are locals that own the
 * objects, so the raw pointers passed by address stay valid until the method returns.
 */
#include "e2e/entry_calls.h"

#include "standin/host_objects/host_objects.h"

namespace qor::e2e {
namespace {

// A failed HRESULT passes through unchanged; otherwise result 0 gives S_OK and another value
// S_FALSE. SUCCEEDED is true for both, so compare with S_OK.
HRESULT Returned(HRESULT hr, LONG result) { return FAILED(hr) ? hr : (result == 0 ? S_OK : S_FALSE); }

}  // namespace

HRESULT CallNewVatApply(Context& context, const std::shared_ptr<standin::StandinSession>& session) {
    const auto addin = CreateAddin(context);
    if (!addin) return E_NOINTERFACE;
    const auto exposed = win32::ExposeSession(session);
    IDispatch* arg = exposed.get();
    // Starts at -1 so that a method which succeeds without setting it yields S_FALSE.
    LONG result = -1;
    const HRESULT hr = addin->NewVATApply(&arg, &result);
    return Returned(hr, result);
}

HRESULT CallErpDoActions(Context& context, const std::shared_ptr<standin::StandinSession>& session) {
    const auto addin = CreateAddin(context);
    if (!addin) return E_NOINTERFACE;
    const auto exposed = win32::ExposeSession(session);
    IDispatch* arg = exposed.get();
    LONG result = -1;
    const HRESULT hr = addin->ERPDoActions(&arg, &result);
    return Returned(hr, result);
}

HRESULT CallUpdateVatCateg(Context& context, const std::shared_ptr<standin::StandinSession>& session) {
    const auto addin = CreateAddin(context);
    if (!addin) return E_NOINTERFACE;
    const auto exposed = win32::ExposeSession(session);
    const auto selection = win32::ExposeSelection(session->Selection());
    IDispatch* sessionArg = exposed.get();
    IDispatch* iterArg = selection.get();
    IDispatch* objectArg = nullptr;
    LONG result = -1;
    const HRESULT hr = addin->UpdateVATCateg(&sessionArg, &iterArg, &objectArg, &result);
    return Returned(hr, result);
}

}  // namespace qor::e2e
