/*
 * Builds a scriptable IDispatch object for the tests: each member is a name paired with a function
 * that plays the host's answer. A caller resolves a name to an id, then Invoke puts the arguments
 * in order and runs that function. The helpers at the end make functions for the common answers: a
 * number, an object or a failure.
 */
#include "com/fake_dispatch.h"

#include <oleauto.h>

namespace qor::wintest {

win32::ComPtr<FakeDispatch> FakeDispatch::Create() { return win32::ComPtr<FakeDispatch>::Adopt(new FakeDispatch()); }

void FakeDispatch::add(const std::wstring& name, Member member) { members_.emplace_back(name, std::move(member)); }

HRESULT FakeDispatch::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDispatch::Release() {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT FakeDispatch::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    HRESULT hr = S_OK;
    for (UINT n = 0; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        // An id is the position plus 1, so the first member is 1 and 0 stays free for
        // DISPID_VALUE. With duplicate names the last one added wins.
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (_wcsicmp(members_[i].first.c_str(), names[n]) == 0) ids[n] = static_cast<DISPID>(i + 1);
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT FakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                             UINT*) {
    const bool isDefault = id == DISPID_VALUE && default_;
    if (!isDefault && (id < 1 || static_cast<std::size_t>(id) > members_.size())) return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT*> args;
    // DISPPARAMS holds arguments last to first; f(a, b) arrives as b, a and is turned back here.
    for (UINT i = params->cArgs; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);
    // Gives the member somewhere to write when the caller wants no result; clearing it releases
    // any object or string put there.
    VARIANT scratch;
    VariantInit(&scratch);
    const Member& member = isDefault ? default_ : members_[static_cast<std::size_t>(id - 1)].second;
    const HRESULT hr = member(args, result ? result : &scratch, info);
    VariantClear(&scratch);
    return hr;
}

Member Returns(LONG value) {
    return [value](std::vector<VARIANT*>&, VARIANT* result, EXCEPINFO*) {
        V_VT(result) = VT_I4;
        V_I4(result) = value;
        return S_OK;
    };
}

Member ReturnsObject(IDispatch* object) {
    // Only the raw pointer is captured, so the object must outlive this member.
    return [object](std::vector<VARIANT*>&, VARIANT* result, EXCEPINFO*) {
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = object;
        object->AddRef();
        return S_OK;
    };
}

Member Fails(const std::wstring& description, HRESULT code) {
    return [description, code](std::vector<VARIANT*>&, VARIANT*, EXCEPINFO* info) {
        // Without an EXCEPINFO the code itself is returned; otherwise it travels in scode, and the
        // caller frees the strings.
        if (!info) return code;
        *info = EXCEPINFO{};
        info->bstrSource = SysAllocString(L"FakeHost");
        info->bstrDescription = SysAllocString(description.c_str());
        info->scode = code;
        return DISP_E_EXCEPTION;
    };
}

}  // namespace qor::wintest
