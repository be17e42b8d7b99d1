/*
 * Puts a qor::clsMain behind the COM dual interface _clsMain. A call comes in through the vtable
 * or through Invoke, which uses the type library to reach the same methods. Each _clsMain method
 * adapts its arguments, calls core_ and writes the answer through the caller's pointers, all
 * inside ComBoundary, which turns an exception into a failure HRESULT with error information. The
 * engine's own status travels apart from that, in *result, so S_OK says only that nothing was
 * thrown.
 */
#include "com/cls_main_object.h"

#include <oleauto.h>

#include <new>
#include <optional>

#include "QorERPSwitchTAXCategory.h"
#include "addin/clsMain.h"
#include "com/com_errors.h"
#include "com/com_object.h"
#include "com/dispatch_byref.h"
#include "com/module_state.h"
#include "host_adapters/com_ptr.h"
#include "host_adapters/host_adapters.h"
#include "host_adapters/variant_value.h"
#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// A host object parameter passed by reference: missing pointer -> E_POINTER
// at the boundary; a null object stays null and the core decides.
IDispatch* ObjectArgument(IDispatch** argument) {
    if (!argument) throw NullArgument("an object argument is missing");
    return *argument;
}

// Turns a caller's pointer into a reference to assign or read through. On null it throws
// NullArgument with the parameter's name, so it belongs inside a ComBoundary body.
template <class T>
T& Required(T* argument, const char* name) {
    if (!argument) throw NullArgument(std::string("the argument ") + name + " is missing");
    return *argument;
}

// The unit of work's object, adapted when the engine first uses it: a null
// object fails there, so that what the engine decides without it (nothing to
// do, refused input) still comes back as a status.
std::shared_ptr<HostBusinessObject> LockedObject(IDispatch** argument) {
    // Only the null object is left for later. ObjectArgument runs right here, so a missing pointer
    // to the argument still throws before the engine starts.
    return AdaptBusinessObjectOnUse(ObjectArgument(argument), "Object variable not set: pLockedObj is missing");
}

// Writes the core's error context back into the caller's string, also when
// the run stops with a failure.
class ErrorStringOut {
public:
    // Reads *target at once, so target must not be null; the callers pass it through Required
    // first.
    explicit ErrorStringOut(BSTR* target) : target_(target), text_(BstrToUtf8(*target)) {}
    ErrorStringOut(const ErrorStringOut&) = delete;
    ErrorStringOut& operator=(const ErrorStringOut&) = delete;
    ~ErrorStringOut() {
        try {
            // The new string is made before the old one is freed. If the conversion throws,
            // *target still holds a valid string that the caller owns; after release() the caller
            // owns the new one. The catch is needed because an exception leaving a destructor,
            // here perhaps during unwinding, would end the process.
            Bstr replacement = Bstr::FromUtf8(text_);
            SysFreeString(*target_);
            *target_ = replacement.release();
        } catch (...) {
            // Out of memory: the caller keeps its old text.
        }
    }
    // The core writes its error context into this string; the reference is good only while this
    // object lives.
    std::string& text() { return text_; }

private:
    BSTR* target_;
    std::string text_;
};

// Each COM object has a clsMain of its own, so a session set through putref_m_Session stays with
// that object for its later calls.
class ClsMainObject final : public ComObject<Face<_clsMain, IID__clsMain, IID_IDispatch>,
                                             Face<ISupportErrorInfo, IID_ISupportErrorInfo>> {
public:
    ClsMainObject() : core_(TheComponent()) {}

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        // S_OK tells a client that error information found after a failed _clsMain call belongs to
        // that call; for other interfaces the answer is S_FALSE.
        return IsEqualIID(iid, IID__clsMain) ? S_OK : S_FALSE;
    }

    // IDispatch, answered from the embedded type library.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        // GetTypeInfoCount reports one type description, so 0 is the only valid index.
        if (index != 0) return DISP_E_BADINDEX;
        return ClsMainTypeInfo(info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID /*lcid*/,
                                            DISPID* ids) override {
        // This parameter is reserved in IDispatch and must be IID_NULL.
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ComPtr<ITypeInfo> info;
        const HRESULT hr = ClsMainTypeInfo(info.put());
        if (FAILED(hr)) return hr;
        return DispGetIDsOfNames(info.get(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID /*lcid*/, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ComPtr<ITypeInfo> info;
        HRESULT hr = ClsMainTypeInfo(info.put());
        if (FAILED(hr)) return hr;
        // The cast picks the _clsMain face. The object has more than one vtable, and the type
        // library calls by slot, so a pointer to another face would reach the wrong functions.
        hr = InvokeAcceptingVariantRefs(info.get(), static_cast<_clsMain*>(this), member, flags, params, result,
                                        excepInfo, argError);
        // A caller may pass no EXCEPINFO, and it has meaning only with DISP_E_EXCEPTION.
        if (hr == DISP_E_EXCEPTION && excepInfo) FillExcepInfo(*excepInfo);
        return hr;
    }

    // _clsMain
    HRESULT STDMETHODCALLTYPE get_m_Session(IDispatch** session) override {
        return ComBoundary([&] { Required(session, "m_Session") = DispatchOf(core_.m_Session); });
    }
    HRESULT STDMETHODCALLTYPE putref_m_Session(IDispatch* session) override {
        return ComBoundary([&] { core_.m_Session = AdaptSession(session); });
    }
    HRESULT STDMETHODCALLTYPE ERPDoActions(IDispatch** pSession, LONG* result) override {
        return ComBoundary([&] {
            Required(result, "result") = core_.ERPDoActions(AdaptSession(ObjectArgument(pSession)));
        });
    }
    HRESULT STDMETHODCALLTYPE UpdateVATCateg(IDispatch** pSession, IDispatch** pIter, IDispatch** pObject,
                                             LONG* result) override {
        return ComBoundary([&] {
            // pObject is treated more gently than the other two: a missing pointer counts as a
            // null object here, where ObjectArgument would throw.
            Required(result, "result") =
                core_.UpdateVATCateg(AdaptSession(ObjectArgument(pSession)), AdaptIterator(ObjectArgument(pIter)),
                                     AdaptBusinessObject(pObject ? *pObject : nullptr));
        });
    }
    HRESULT STDMETHODCALLTYPE NewVATApply(IDispatch** pSession, LONG* result) override {
        return ComBoundary([&] {
            Required(result, "result") = core_.NewVATApply(AdaptSession(ObjectArgument(pSession)));
        });
    }
    HRESULT STDMETHODCALLTYPE ExecuteSwitch(short* newCat, short* toNewCat, short* oldCat, short* toOldCat,
                                            IDispatch** pLockedObj, BSTR* szErrorString, LONG* result) override {
        return ComBoundary([&] {
            // The pointers are all checked before the core is called, so a missing argument fails
            // without the switch having begun. The shorts are bound by reference to the caller's
            // variables, not copied.
            LONG& status = Required(result, "result");
            int16_t& a = Required(newCat, "newCat");
            int16_t& b = Required(toNewCat, "toNewCat");
            int16_t& c = Required(oldCat, "oldCat");
            int16_t& d = Required(toOldCat, "toOldCat");
            const auto locked = LockedObject(pLockedObj);
            // Created last, once its own pointer is checked. Its destructor runs on a normal
            // return and during unwinding alike, so the caller's string is replaced before
            // ComBoundary's handler classifies an exception.
            ErrorStringOut error(&Required(szErrorString, "szErrorString"));
            status = core_.ExecuteSwitch(a, b, c, d, *locked, error.text());
        });
    }
    HRESULT STDMETHODCALLTYPE ExecuteTaxTransfer(VARIANT* NewVatPercArr, short* oldCat, short* toOldCat,
                                                 IDispatch** pLockedObj, BSTR* szErrorString, LONG* result) override {
        return ComBoundary([&] {
            LONG& status = Required(result, "result");
            // The rates are converted before the error string is taken over, so a VARIANT that
            // cannot be converted leaves the caller's string untouched.
            const Value rates = VariantToValue(Required(NewVatPercArr, "NewVatPercArr"));
            int16_t& c = Required(oldCat, "oldCat");
            int16_t& d = Required(toOldCat, "toOldCat");
            const auto locked = LockedObject(pLockedObj);
            ErrorStringOut error(&Required(szErrorString, "szErrorString"));
            status = core_.ExecuteTaxTransfer(rates, c, d, *locked, error.text());
        });
    }

private:
    // Type-library dispatch fills EXCEPINFO from the error information; this
    // makes sure the source and description are there whatever the runtime did.
    static void FillExcepInfo(EXCEPINFO& excepInfo) {
        // COM allows the strings to be filled in late through this callback. It is run now, so
        // that the tests below see the real fields, and then cleared so that the caller does not
        // run it again.
        if (excepInfo.pfnDeferredFillIn) {
            excepInfo.pfnDeferredFillIn(&excepInfo);
            excepInfo.pfnDeferredFillIn = nullptr;
        }
        ComPtr<IErrorInfo> error;
        // GetErrorInfo also takes the error object off the thread, so it can be fetched here only
        // once.
        const bool haveError = GetErrorInfo(0, error.put()) == S_OK && error;
        // Only empty fields are filled; overwriting a string that is already there would leak it.
        // The strings pass to the caller with the structure.
        if (!excepInfo.bstrSource) excepInfo.bstrSource = SysAllocString(kErrorSource);
        if (!excepInfo.bstrDescription && haveError) error->GetDescription(&excepInfo.bstrDescription);
    }

    clsMain core_;
};

}  // namespace

HRESULT CreateClsMainObject(REFIID iid, void** object) {
    return CreateAndAnswer<ClsMainObject>(iid, object, [](ClsMainObject*& created) {
        // Both new and the constructor may throw; ComBoundary makes an HRESULT of either, and
        // created is assigned only when construction has succeeded.
        return ComBoundary([&] { created = new ClsMainObject(); });
    });
}

}  // namespace qor::win32
