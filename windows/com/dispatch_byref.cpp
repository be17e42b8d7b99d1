#include "com/dispatch_byref.h"

#include <oleauto.h>

#include <vector>

#include "host_adapters/com_ptr.h"
#include "host_adapters/variant_value.h"

namespace qor::win32 {
namespace {

class FuncDesc {
public:
    FuncDesc(ITypeInfo* info, FUNCDESC* desc) : info_(info), desc_(desc) {}
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    ~FuncDesc() {
        if (desc_) info_->ReleaseFuncDesc(desc_);
    }
    const FUNCDESC* get() const { return desc_; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_;
};

// The description of the member that this call is for, or null.
FUNCDESC* FindFunction(ITypeInfo* info, DISPID member, WORD flags) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return nullptr;
    const WORD count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(i, &desc))) continue;
        if (desc->memid == member && (desc->invkind & flags)) return desc;
        info->ReleaseFuncDesc(desc);
    }
    return nullptr;
}

// A typed by-reference slot standing in for one VT_VARIANT|VT_BYREF argument.
struct Unwrapped {
    VARIANT* callerVariant;  // the script's variable
    Variant value;           // the typed value the call sees by reference
    VARIANTARG* slot;        // the argument in the DISPPARAMS copy
};

// Converts a script variable to the parameter's type; Empty/Nothing is a null object.
HRESULT ConvertForParameter(const VARIANT& source, VARTYPE type, Variant& target) {
    if (type == VT_DISPATCH && (V_VT(&source) == VT_EMPTY || V_VT(&source) == VT_NULL)) {
        V_VT(target.get()) = VT_DISPATCH;
        V_DISPATCH(target.get()) = nullptr;
        return S_OK;
    }
    return VariantChangeType(target.get(), const_cast<VARIANT*>(&source), 0, type);
}

void* ReferenceTo(Variant& value) {
    VARIANT* v = value.get();
    switch (V_VT(v)) {
        case VT_I2: return &V_I2(v);
        case VT_I4: return &V_I4(v);
        case VT_BSTR: return &V_BSTR(v);
        case VT_DISPATCH: return &V_DISPATCH(v);
        default: return &V_I4(v);
    }
}

}  // namespace

HRESULT InvokeAcceptingVariantRefs(ITypeInfo* info, void* instance, DISPID member, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) {
    if (!params) return DispInvoke(instance, info, member, flags, params, result, excepInfo, argError);
    const FuncDesc function(info, FindFunction(info, member, flags));
    if (!function.get()) return DispInvoke(instance, info, member, flags, params, result, excepInfo, argError);

    // The caller's DISPPARAMS are left untouched; the call sees a copy.
    std::vector<VARIANTARG> args(params->rgvarg, params->rgvarg + params->cArgs);
    std::vector<Unwrapped> unwrapped;
    unwrapped.reserve(args.size());
    const UINT declared = static_cast<UINT>(function.get()->cParams);
    for (UINT i = 0; i < args.size(); ++i) {
        VARIANTARG& arg = args[i];
        // Named arguments keep their meaning only in position; they are not used here.
        if (params->cNamedArgs > 0 || V_VT(&arg) != (VT_VARIANT | VT_BYREF) || !V_VARIANTREF(&arg)) continue;
        const UINT position = static_cast<UINT>(args.size()) - 1 - i;  // rgvarg lists last to first
        if (position >= declared) continue;
        const TYPEDESC& type = function.get()->lprgelemdescParam[position].tdesc;
        if (type.vt != VT_PTR || !type.lptdesc) continue;
        // An interface pointer may be described as a pointer to a user-defined type.
        const bool interfacePointer = type.lptdesc->vt == VT_PTR && type.lptdesc->lptdesc &&
                                      type.lptdesc->lptdesc->vt == VT_USERDEFINED;
        const VARTYPE pointee = interfacePointer ? static_cast<VARTYPE>(VT_DISPATCH) : type.lptdesc->vt;
        if (pointee != VT_I2 && pointee != VT_I4 && pointee != VT_BSTR && pointee != VT_DISPATCH) continue;
        VARIANT* callerVariant = V_VARIANTREF(&arg);
        Unwrapped entry{callerVariant, Variant(), &arg};
        const HRESULT hr = ConvertForParameter(*callerVariant, pointee, entry.value);
        if (FAILED(hr)) {
            if (argError) *argError = i;
            return DISP_E_TYPEMISMATCH;
        }
        unwrapped.push_back(std::move(entry));
    }
    for (Unwrapped& entry : unwrapped) {
        V_VT(entry.slot) = static_cast<VARTYPE>(V_VT(entry.value.get()) | VT_BYREF);
        V_BYREF(entry.slot) = ReferenceTo(entry.value);
    }
    DISPPARAMS copy{args.empty() ? nullptr : args.data(), params->rgdispidNamedArgs, params->cArgs, params->cNamedArgs};
    const HRESULT hr = DispInvoke(instance, info, member, flags, &copy, result, excepInfo, argError);
    // Written back whatever the outcome: the callee may have replaced a value before it failed.
    for (Unwrapped& entry : unwrapped) {
        VariantClear(entry.callerVariant);
        entry.value.moveInto(entry.callerVariant);
    }
    return hr;
}

}  // namespace qor::win32
