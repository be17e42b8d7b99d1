// A host object for the vtable client: an IDispatch whose members are
// functions by name, so a test can play the host, record what the add-in
// asks of it and fail on purpose.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>
#include <vector>

#include "host_adapters/com_ptr.h"

namespace qor::wintest {

// Arguments in declaration order (already reversed from DISPPARAMS).
using Member = std::function<HRESULT(std::vector<VARIANT*>& args, VARIANT* result, EXCEPINFO* info)>;

class FakeDispatch final : public IDispatch {
public:
    static win32::ComPtr<FakeDispatch> Create();
    void add(const std::wstring& name, Member member);
    // The default member (DISPID_VALUE).
    void setDefault(Member member) { default_ = std::move(member); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override;

private:
    FakeDispatch() = default;
    ULONG refs_ = 1;
    std::vector<std::pair<std::wstring, Member>> members_;
    Member default_;
};

// Members that answer a constant.
Member Returns(LONG value);
Member ReturnsObject(IDispatch* object);
// A member that raises the host's failure with this description.
Member Fails(const std::wstring& description, HRESULT code);

}  // namespace qor::wintest
