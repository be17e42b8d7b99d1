/*
 * Makes one late-bound call to the add-in: programmatic identifier to class identifier, class to
 * in-process instance, method name to dispatch identifier, then Invoke. Each step needs the one
 * before, and the first failure returns at once with ok still false and a UTF-8 text in failure.
 * COM must already be initialised on the calling thread.
 */
#include "addin_caller.h"

#include <vector>

#include "host_adapters/wide_text.h"

namespace qor::demo {
namespace {

using win32::ComPtr;

// An hr of 0x80004005 gives "what (0x80004005)"; the ten characters and their terminator fit the
// buffer.
std::string Describe(HRESULT hr, const char* what) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(what) + " (" + code + ")";
}

// A by-reference object argument, as a compiled host passes its variables.
VARIANT ObjectByReference(IDispatch** slot) {
    // The VARIANT holds only the slot's address and takes no reference, so the slot must outlive
    // the call and the VARIANT needs no clearing.
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&v) = slot;
    return v;
}

}  // namespace

const wchar_t* EntryMethodOf(Procedure procedure) {
    switch (procedure) {
        case Procedure::NewVatRates: return L"NewVATApply";
        case Procedure::RestoreCategories: return L"ERPDoActions";
        case Procedure::ItemVatCategory: return L"UpdateVATCateg";
    }
    return L"";
}

CallOutcome CallAddin(Procedure procedure, IDispatch* session, IDispatch* selection, IDispatch* object) {
    CallOutcome outcome;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kAddinProgId, &clsid);
    if (FAILED(hr)) {
        outcome.failure = Describe(hr, "Το πρόσθετο QorERPSwitchTAXCategory.clsMain δεν είναι καταχωρημένο");
        return outcome;
    }
    ComPtr<IDispatch> addin;
    // In-process, so the add-in's windows belong to this process; DialogDriver relies on that when
    // it searches by the current process id.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(addin.put()));
    if (FAILED(hr)) {
        outcome.failure = Describe(hr, "Το πρόσθετο δεν δημιουργήθηκε");
        return outcome;
    }
    LPOLESTR name = const_cast<LPOLESTR>(EntryMethodOf(procedure));
    DISPID member = 0;
    hr = addin->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(hr)) {
        outcome.failure = Describe(hr, "Το πρόσθετο δεν γνωρίζει τη μέθοδο");
        return outcome;
    }

    // The variables the host passes; the callee may replace them.
    IDispatch* sessionSlot = session;
    // A replacement made by the callee lands in these locals; the caller's own pointers stay as
    // they were.
    IDispatch* selectionSlot = selection;
    IDispatch* objectSlot = object;
    std::vector<VARIANT> args;  // in reverse order, as DISPPARAMS holds them
    if (procedure == Procedure::ItemVatCategory) {
        // The item procedure's array is object, selection, session, which the callee sees as
        // session, selection, object. The other procedures pass the session alone.
        args.push_back(ObjectByReference(&objectSlot));
        args.push_back(ObjectByReference(&selectionSlot));
    }
    args.push_back(ObjectByReference(&sessionSlot));
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argError = 0;
    hr = addin->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception,
                       &argError);
    if (hr == DISP_E_EXCEPTION) {
        // A server may postpone filling in the exception's texts until this callback runs, so it
        // must come before the description is read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        outcome.failure = exception.bstrDescription ? win32::BstrToUtf8(exception.bstrDescription)
                                                    : Describe(exception.scode, "Σφάλμα του προσθέτου");
        // The caller owns these three strings. SysFreeString accepts null, so absent ones need no
        // test.
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        return outcome;
    }
    if (FAILED(hr)) {
        outcome.failure = Describe(hr, "Η κλήση του προσθέτου απέτυχε");
        return outcome;
    }
    VARIANT asLong;
    VariantInit(&asLong);
    // The method may return another numeric type, such as a 16-bit integer, hence the conversion.
    // If it fails, result keeps its default 0 and the call still counts as ok.
    if (SUCCEEDED(VariantChangeType(&asLong, &result, 0, VT_I4))) outcome.result = V_I4(&asLong);
    VariantClear(&result);
    outcome.ok = true;
    return outcome;
}

}  // namespace qor::demo
