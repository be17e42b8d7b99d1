/*
 * Turns a member name and its arguments into a late-bound call, and the answer into a Variant or
 * an exception. call and get first resolve the name to a DISPID, cached per caller, while
 * callDefault has a fixed one; all three end in invoke. invoke makes the call, may retry it as a
 * plain property get, and passes a lasting failure to ThrowFailure. The Result functions then
 * convert the returned Variant to the type an adapter needs.
 */
#include "host_adapters/dispatch_caller.h"

#include <oleauto.h>

#include <cstdio>
#include <vector>

#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// The longest text is 10 characters and a terminator, which fits the 16 bytes: E_FAIL gives
// 0x80004005.
std::string HexCode(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// The host's own description when it gave one; otherwise the member and code.
[[noreturn]] void ThrowFailure(HRESULT hr, EXCEPINFO& info, const std::wstring& name) {
    if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string description;
    if (hr == DISP_E_EXCEPTION && info.bstrDescription && SysStringLen(info.bstrDescription) > 0)
        description = BstrToUtf8(info.bstrDescription);
    HRESULT code = hr;
    // DISP_E_EXCEPTION only says that the member raised something; the scode, when it is a
    // failure, is the more precise code to carry.
    if (hr == DISP_E_EXCEPTION && FAILED(info.scode)) code = info.scode;
    // The receiver of an EXCEPINFO owns its strings. They are freed after the description is
    // copied and before the throw, which would skip the cleanup; SysFreeString accepts null.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (description.empty()) description = "the host's " + WideToUtf8(name) + " failed (" + HexCode(hr) + ")";
    throw DispatchFailure(code, description);
}

// JScript's "Function expected": the member is a plain value, and nothing ran.
constexpr HRESULT kScriptFunctionExpected = static_cast<HRESULT>(0x800A138A);

// Whether a combined method-or-get call failed only because the member is not
// callable (some script engines treat the combination as a call), so that a
// plain property get may be tried. A member that ran and failed is not retried.
// Wine's JScript answers E_FAIL itself (not as an exception) for a plain value.
bool NotCallable(HRESULT hr, const EXCEPINFO& info) {
    // E_FAIL counts only as the direct answer. As the scode of an exception it means that the
    // member ran and failed, and a second call could repeat its effects.
    return hr == DISP_E_MEMBERNOTFOUND || hr == kScriptFunctionExpected || hr == E_FAIL ||
           (hr == DISP_E_EXCEPTION && info.scode == kScriptFunctionExpected);
}

// Resetting the structure as well as freeing leaves no stale pointers, so it can be cleared again
// or reused.
void ClearExcepInfo(EXCEPINFO& info) {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

}  // namespace

// objectEx_ is queried from object_, so object_ must stay declared first in the class. query on a
// null pointer gives an empty result, which lets the null check wait for the body.
DispatchCaller::DispatchCaller(ComPtr<IDispatch> object)
    : object_(std::move(object)), objectEx_(object_.query<IDispatchEx>(__uuidof(IDispatchEx))) {
    if (!object_) throw HostFailure("Object variable not set");
}

bool DispatchCaller::resolve(const std::wstring& name, Member& member) const {
    // The cache compares names exactly, so two spellings that differ in case take two entries even
    // if the object treats them alike.
    if (const auto found = members_.find(name); found != members_.end()) {
        member = found->second;
        return true;
    }
    // GetIDsOfNames takes non-const strings, hence the copy.
    std::wstring copy = name;
    LPOLESTR names[] = {copy.data()};
    DISPID id = DISPID_UNKNOWN;
    if (SUCCEEDED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        member = {id, false};
    } else if (objectEx_) {
        const Bstr bstrName(name);
        if (FAILED(objectEx_->GetDispID(bstrName.get(), fdexNameCaseInsensitive, &id))) return false;
        // The id came from GetDispID, so the flag makes invoke send it back through InvokeEx
        // rather than Invoke.
        member = {id, true};
    } else {
        return false;
    }
    // Only successes are stored; an unknown name is asked for again each time.
    members_.emplace(name, member);
    return true;
}

bool DispatchCaller::hasMember(const std::wstring& name) const {
    Member member{};
    return resolve(name, member);
}

Variant DispatchCaller::call(const std::wstring& name, std::initializer_list<const VARIANT*> args) const {
    Member member{};
    if (!resolve(name, member))
        throw DispatchFailure(DISP_E_UNKNOWNNAME, "the host object has no member " + WideToUtf8(name));
    return invoke(member, name, args);
}

Variant DispatchCaller::get(const std::wstring& name) const {
    Member member{};
    if (!resolve(name, member))
        throw DispatchFailure(DISP_E_UNKNOWNNAME, "the object has no member " + WideToUtf8(name));
    return invoke(member, name, {}, true);
}

Variant DispatchCaller::callDefault(std::initializer_list<const VARIANT*> args) const {
    // No name is looked up; the text serves only the failure message. viaEx is false, yet invoke
    // still prefers InvokeEx for this id when the object offers it.
    return invoke(Member{DISPID_VALUE, false}, L"default member", args);
}

Variant DispatchCaller::invoke(const Member& member, const std::wstring& name,
                               std::initializer_list<const VARIANT*> args, bool propertyOnly) const {
    // DISPPARAMS lists the arguments last to first. The copies are shallow:
    // the caller owns what they hold and what their references point at.
    std::vector<VARIANT> reversed;
    reversed.reserve(args.size());
    // For example, the arguments {text, second} of OpenQuery are sent as second, text.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) reversed.push_back(**it);
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Variant result;
    EXCEPINFO info{};
    const auto attempt = [&](WORD flags) {
        if (member.viaEx || (member.id == DISPID_VALUE && objectEx_))
            return objectEx_->InvokeEx(member.id, LOCALE_USER_DEFAULT, flags, &params, result.get(), &info, nullptr);
        UINT argError = 0;
        return object_->Invoke(member.id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.get(), &info,
                               &argError);
    };
    HRESULT hr = attempt(propertyOnly ? DISPATCH_PROPERTYGET : DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    // The deferred details are fetched before NotCallable looks at scode, which may be unset until
    // then. Clearing the pointer keeps ThrowFailure from running the callback a second time.
    if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) {
        info.pfnDeferredFillIn(&info);
        info.pfnDeferredFillIn = nullptr;
    }
    // Arguments rule out the retry, since a plain value takes none.
    if (FAILED(hr) && !propertyOnly && args.size() == 0 && NotCallable(hr, info)) {
        const HRESULT first = hr;
        // Moves ownership of the strings to firstInfo; info is then emptied so that the second
        // attempt cannot overwrite or share them.
        EXCEPINFO firstInfo = info;
        info = EXCEPINFO{};
        hr = attempt(DISPATCH_PROPERTYGET);
        if (FAILED(hr)) {
            // The first answer says more about what went wrong.
            ClearExcepInfo(info);
            ThrowFailure(first, firstInfo, name);
        }
        // The retry worked, so the first failure is dropped and its strings are freed here.
        ClearExcepInfo(firstInfo);
    }
    if (FAILED(hr)) ThrowFailure(hr, info, name);
    return result;
}

// Converts by value: the text "42" gives 42, while Null or a text that is no number raises.
LONG ResultInt32(const Variant& v) {
    Variant converted;
    if (FAILED(VariantChangeType(converted.get(), const_cast<VARIANT*>(v.get()), 0, VT_I4)))
        throw ValueTypeError("the host returned a value that is not a 32-bit integer");
    return V_I4(converted.get());
}

// The range is checked too: 70000 does not fit 16 bits and raises instead of being cut. A Boolean
// True becomes -1.
SHORT ResultInt16(const Variant& v) {
    Variant converted;
    if (FAILED(VariantChangeType(converted.get(), const_cast<VARIANT*>(v.get()), 0, VT_I2)))
        throw ValueTypeError("the host returned a value that is not a 16-bit integer");
    return V_I2(converted.get());
}

ComPtr<IDispatch> ResultObject(const Variant& v) {
    const VARIANT* p = v.get();
    // Follows one level of reference, as script engines may return a variable instead of its
    // value.
    if (V_VT(p) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(p)) p = V_VARIANTREF(p);
    switch (V_VT(p)) {
        case VT_EMPTY:
        case VT_NULL: return {};
        // Takes a reference of its own, so the object outlives the Variant it came from. A null
        // pointer, which is Nothing, gives an empty ComPtr.
        case VT_DISPATCH: return ComPtr<IDispatch>(V_DISPATCH(p));
        case VT_UNKNOWN: {
            if (!V_UNKNOWN(p)) return {};
            ComPtr<IDispatch> object;
            // QueryInterface already returns an owned reference and put stores it directly, so no
            // further AddRef is due.
            V_UNKNOWN(p)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.put()));
            if (!object) throw ValueTypeError("the host returned an object without IDispatch");
            return object;
        }
        default: throw ValueTypeError("the host returned a value where an object was expected");
    }
}

}  // namespace qor::win32
