/*
 * Answers late-bound COM calls from a table of C++ functions. A caller turns a name into an
 * identifier with GetIDsOfNames and passes it to Invoke, which puts the arguments in order and
 * runs the member. Members read their arguments and write out values through the helpers at the
 * end. Invoke is also where C++ exceptions stop: an argument error returns its own HRESULT, and
 * other failures go through Fail into EXCEPINFO.
 */
#include "standin/host_objects/dispatch_object.h"

#include <oleauto.h>

#include <exception>

#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// Member identifiers are positions in the table, counted from 1.
constexpr DISPID kFirstMember = 1;

// Follows one reference to a VARIANT. Other by-reference types, such as VT_I4 by reference, come
// back as they are and are resolved by VariantCopyInd in Coerced.
const VARIANT& Dereferenced(const VARIANT& v) {
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&v)) return *V_VARIANTREF(&v);
    return v;
}

// Script hosts mark a skipped argument with an error value instead of leaving it out, so the count
// alone does not decide.
bool Omitted(const Arguments& args, std::size_t index) {
    if (index >= args.size()) return true;
    const VARIANT& v = Dereferenced(*args[index]);
    return V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND;
}

// Messages count arguments from 1: index 0 is reported as argument 1.
const VARIANT& Required(const Arguments& args, std::size_t index) {
    if (Omitted(args, index))
        throw DispatchArgumentError(DISP_E_PARAMNOTFOUND, "argument " + std::to_string(index + 1) + " is missing");
    return *args[index];
}

// First copies the value out of any reference, then converts the copy, so the caller's variable
// keeps its type. The text "12" asked for as VT_I4 gives 12; a text that is no number throws.
Variant Coerced(const Arguments& args, std::size_t index, VARTYPE type) {
    Variant plain;
    if (FAILED(VariantCopyInd(plain.get(), const_cast<VARIANT*>(&Dereferenced(Required(args, index))))))
        throw DispatchArgumentError(DISP_E_TYPEMISMATCH, "argument " + std::to_string(index + 1) + " cannot be read");
    Variant converted;
    if (FAILED(VariantChangeType(converted.get(), plain.get(), 0, type)))
        throw DispatchArgumentError(DISP_E_TYPEMISMATCH,
                                    "argument " + std::to_string(index + 1) + " is of the wrong type");
    return converted;
}

}  // namespace

// A new object starts with a count of 1, and Adopt takes over that reference without adding
// another.
ComPtr<DispatchObject> DispatchObject::Create(std::wstring source) {
    return ComPtr<DispatchObject>::Adopt(new DispatchObject(std::move(source)));
}

// Members are appended, so identifiers already handed out stay valid when more are added.
void DispatchObject::add(std::wstring name, MemberFunction member) {
    if (name.empty()) default_ = std::move(member);
    else members_.emplace_back(std::move(name), std::move(member));
}

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        // The pointer handed out carries its own reference, which the caller releases.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG DispatchObject::Release() {
    // The count is taken from the result of the decrement, because refs_ must not be read once the
    // object is deleted.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    // GetTypeInfoCount reports 0, so there is no valid index to ask for.
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT n = 0; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        // Only the first name is a member; the others would name its arguments.
        if (n > 0) {
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        // The first member added has position 0 and identifier 1. The loop does not stop at a
        // match, so of two members with the same name the later one is found.
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (_wcsicmp(members_[i].first.c_str(), names[n]) == 0) ids[n] = static_cast<DISPID>(i) + kFirstMember;
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Without an EXCEPINFO the text is lost but the code is the same. The strings put into info belong
// to the caller, who frees them.
HRESULT DispatchObject::Fail(EXCEPINFO* info, const std::string& message) const {
    if (!info) return DISP_E_EXCEPTION;
    *info = EXCEPINFO{};
    info->bstrSource = SysAllocString(source_.c_str());
    // Converting the text can itself throw, and Fail runs inside the handlers of Invoke, where a
    // second exception would reach the COM caller.
    try {
        info->bstrDescription = Bstr::FromUtf8(message).release();
    } catch (...) {
        info->bstrDescription = SysAllocString(L"the host failed");
    }
    info->scode = E_FAIL;
    return DISP_E_EXCEPTION;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* info, UINT* argError) {
    // Methods and property reads are treated alike, since scripts may use either form; a call that
    // merely sets a property is refused.
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    const MemberFunction* member = nullptr;
    // DISPID_VALUE is 0 and so cannot collide with table identifiers. Negative ones, such as
    // DISPID_UNKNOWN, fail the lower bound below.
    if (id == DISPID_VALUE && default_) member = &default_;
    else if (id >= kFirstMember && static_cast<std::size_t>(id - kFirstMember) < members_.size())
        member = &members_[static_cast<std::size_t>(id - kFirstMember)].second;
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // Members know their arguments by position alone.
    if (params && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    Arguments args;
    // COM passes the last argument first. For f(a, b, c) rgvarg holds c, b, a, and the loop takes
    // elements 2, 1, 0 to restore a, b, c. The pointers lead into the caller's array and hold for
    // this call only.
    if (params)
        for (UINT i = params->cArgs; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);
    try {
        Variant answer = (*member)(args);
        // A caller that wants no result passes null, and the answer is then freed with its
        // Variant.
        if (result) answer.moveInto(result);
        return S_OK;
    } catch (const DispatchArgumentError& e) {
        if (argError) *argError = 0;
        return e.hresult();
    } catch (const std::exception& e) {
        return Fail(info, e.what());
    } catch (...) {
        return Fail(info, "the host failed");
    }
}

std::string TextArgument(const Arguments& args, std::size_t index) {
    const Variant text = Coerced(args, index, VT_BSTR);
    return BstrToUtf8(V_BSTR(text.get()));
}

// A number too large for 32 bits fails the conversion and is reported as a wrong type.
int32_t IntegerArgument(const Arguments& args, std::size_t index) {
    const Variant number = Coerced(args, index, VT_I4);
    return V_I4(number.get());
}

// Unlike the other readers, accepts a missing argument. A value that cannot be represented becomes
// an argument error here; otherwise Invoke would report it as a failure of the host.
Value ValueArgument(const Arguments& args, std::size_t index) {
    if (Omitted(args, index)) return Value();
    try {
        return VariantToValue(*args[index]);
    } catch (const ValueTypeError& e) {
        throw DispatchArgumentError(DISP_E_TYPEMISMATCH, e.what());
    }
}

// A plain value is refused, because the caller would never see what was written to it.
void SetLongOut(const Arguments& args, std::size_t index, LONG value) {
    if (index >= args.size()) throw DispatchArgumentError(DISP_E_PARAMNOTFOUND, "the out argument is missing");
    VARIANT& v = *args[index];
    if (V_VT(&v) == (VT_I4 | VT_BYREF) && V_I4REF(&v)) {
        *V_I4REF(&v) = value;
    } else if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&v)) {
        VARIANT* target = V_VARIANTREF(&v);
        // Frees what the caller's variable held, such as a string, before its type is overwritten.
        VariantClear(target);
        V_VT(target) = VT_I4;
        V_I4(target) = value;
    } else {
        throw DispatchArgumentError(DISP_E_TYPEMISMATCH, "the out argument is not passed by reference");
    }
}

void SetTextOut(const Arguments& args, std::size_t index, const std::string& utf8) {
    if (index >= args.size()) throw DispatchArgumentError(DISP_E_PARAMNOTFOUND, "the out argument is missing");
    VARIANT& v = *args[index];
    // Converted before the target is touched, so a failed conversion leaves the caller's old text
    // in place.
    Bstr text = Bstr::FromUtf8(utf8);
    if (V_VT(&v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(&v)) {
        // The old string is the caller's and is replaced, so it is freed here; the new one then
        // passes to the caller.
        SysFreeString(*V_BSTRREF(&v));
        *V_BSTRREF(&v) = text.release();
    } else if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&v)) {
        VARIANT* target = V_VARIANTREF(&v);
        VariantClear(target);
        V_BSTR(target) = text.release();
        V_VT(target) = VT_BSTR;
    } else {
        throw DispatchArgumentError(DISP_E_TYPEMISMATCH, "the out argument is not passed by reference");
    }
}

Variant Int16Result(int16_t value) {
    Variant v;
    V_VT(v.get()) = VT_I2;
    V_I2(v.get()) = value;
    return v;
}

Variant Int32Result(int32_t value) { return Variant::Int32(value); }

Variant ObjectResult(ComPtr<IDispatch> object) {
    Variant v;
    V_VT(v.get()) = VT_DISPATCH;
    // The reference moves into the Variant, which releases it when cleared.
    V_DISPATCH(v.get()) = object.detach();
    return v;
}

}  // namespace qor::win32
