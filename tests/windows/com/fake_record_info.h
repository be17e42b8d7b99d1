// A record type of a fixed size, for arrays of VT_RECORD: the add-in must
// refuse such an array without reading an element (its size is the record's,
// not a VARIANT's).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "host_adapters/com_ptr.h"

namespace qor::wintest {

class FakeRecordInfo final : public IRecordInfo {
public:
    static constexpr ULONG kSize = 64;
    static win32::ComPtr<FakeRecordInfo> Create();
    // How many elements were copied out of an array of this record.
    int copies() const { return copies_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE RecordInit(PVOID record) override;
    HRESULT STDMETHODCALLTYPE RecordClear(PVOID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RecordCopy(PVOID from, PVOID to) override;
    HRESULT STDMETHODCALLTYPE GetGuid(GUID* guid) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetSize(ULONG* size) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetField(PVOID, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFieldNoCopy(PVOID, LPCOLESTR, VARIANT*, PVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutField(ULONG, PVOID, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG, PVOID, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG*, BSTR*) override { return E_NOTIMPL; }
    WINBOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo* other) override { return other == this; }
    PVOID STDMETHODCALLTYPE RecordCreate() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE RecordCreateCopy(PVOID, PVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RecordDestroy(PVOID) override { return E_NOTIMPL; }

private:
    FakeRecordInfo() = default;
    ULONG refs_ = 1;
    int copies_ = 0;
};

}  // namespace qor::wintest
