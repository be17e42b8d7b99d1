/*
 * Describes a record as a flat block of kSize bytes without field access. RecordCopy counts its
 * calls, which lets a test see whether an element was copied out through it.
 */
#include "com/fake_record_info.h"

#include <cstring>

namespace qor::wintest {

win32::ComPtr<FakeRecordInfo> FakeRecordInfo::Create() {
    // The count starts at 1, and that first reference belongs to the pointer returned here.
    return win32::ComPtr<FakeRecordInfo>::Adopt(new FakeRecordInfo());
}

HRESULT FakeRecordInfo::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRecordInfo)) {
        *object = static_cast<IRecordInfo*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeRecordInfo::Release() {
    // Kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT FakeRecordInfo::RecordInit(PVOID record) {
    std::memset(record, 0, kSize);
    return S_OK;
}

HRESULT FakeRecordInfo::RecordCopy(PVOID from, PVOID to) {
    ++copies_;
    std::memcpy(to, from, kSize);
    return S_OK;
}

HRESULT FakeRecordInfo::GetGuid(GUID* guid) {
    // {6B1F0C2A-3D4E-4F50-8A61-72839405A6B7}: a record type of this test only.
    *guid = GUID{0x6b1f0c2a, 0x3d4e, 0x4f50, {0x8a, 0x61, 0x72, 0x83, 0x94, 0x05, 0xa6, 0xb7}};
    return S_OK;
}

HRESULT FakeRecordInfo::GetName(BSTR* name) {
    *name = SysAllocString(L"RateRecord");
    // The caller owns the string and frees it; null here means the allocation failed.
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT FakeRecordInfo::GetSize(ULONG* size) {
    *size = kSize;
    return S_OK;
}

HRESULT FakeRecordInfo::GetTypeInfo(ITypeInfo** info) {
    *info = nullptr;
    return E_NOTIMPL;
}

}  // namespace qor::wintest
