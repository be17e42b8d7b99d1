#include "com/registration.h"

#include <oleauto.h>

#include <string>

#include "QorERPSwitchTAXCategory.h"
#include "com/com_errors.h"
#include "com/module_state.h"
#include "host_adapters/com_ptr.h"
#include "platform/module_path.h"

namespace qor::win32 {
namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

class RegKey {
public:
    RegKey(HKEY parent, const std::wstring& path) {
        status_ = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                  &key_, nullptr);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
    }
    LONG status() const { return status_; }
    // name empty: the key's default value.
    LONG set(const wchar_t* name, const std::wstring& value) {
        if (status_ != ERROR_SUCCESS) return status_;
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY key_ = nullptr;
    LONG status_;
};

HRESULT Check(LONG status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

HRESULT WriteKey(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    RegKey key(HKEY_CLASSES_ROOT, path);
    return Check(key.set(name, value));
}

HRESULT DeleteTree(const std::wstring& path) {
    const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? S_OK : Check(status);
}

HRESULT LoadOwnTypeLib(const std::wstring& modulePath, ITypeLib** library) {
    return LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library);
}

}  // namespace

HRESULT RegisterServer() {
    std::wstring modulePath;
    try {
        modulePath = ModuleFileName(ModuleHandle());
    } catch (...) {
        return FailureFromCurrentException();
    }
    const std::wstring clsid = GuidText(CLSID_clsMain);
    const std::wstring clsidKey = L"CLSID\\" + clsid;
    const std::wstring libid = GuidText(LIBID_QorERPSwitchTAXCategory);
    const std::wstring progId = kProgId;

    HRESULT hr = S_OK;
    const auto write = [&](const std::wstring& path, const wchar_t* name, const std::wstring& value) {
        if (SUCCEEDED(hr)) hr = WriteKey(path, name, value);
    };
    write(progId, nullptr, L"clsMain");
    write(progId + L"\\CLSID", nullptr, clsid);
    write(clsidKey, nullptr, progId);
    write(clsidKey + L"\\ProgID", nullptr, progId);
    write(clsidKey + L"\\VersionIndependentProgID", nullptr, progId);
    write(clsidKey + L"\\InprocServer32", nullptr, modulePath);
    write(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    write(clsidKey + L"\\TypeLib", nullptr, libid);
    write(clsidKey + L"\\Version", nullptr, L"1.0");
    write(clsidKey + L"\\Programmable", nullptr, L"");
    if (FAILED(hr)) return hr;

    // The type library and its interfaces (marshalled by the automation marshaler).
    ComPtr<ITypeLib> library;
    hr = LoadOwnTypeLib(modulePath, library.put());
    if (FAILED(hr)) return hr;
    std::wstring path = modulePath;
    return RegisterTypeLib(library.get(), path.data(), nullptr);
}

HRESULT UnregisterServer() {
    HRESULT result = S_OK;
    const auto keep = [&](HRESULT hr) {
        if (SUCCEEDED(result) && FAILED(hr)) result = hr;
    };
    try {
        ComPtr<ITypeLib> library;
        if (SUCCEEDED(LoadOwnTypeLib(ModuleFileName(ModuleHandle()), library.put()))) {
            TLIBATTR* attr = nullptr;
            if (SUCCEEDED(library->GetLibAttr(&attr))) {
                const HRESULT hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                                                     attr->syskind);
                // A library that was never registered is not an error here.
                if (hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED) keep(hr);
                library->ReleaseTLibAttr(attr);
            }
        }
    } catch (...) {
        keep(FailureFromCurrentException());
    }
    const std::wstring clsid = GuidText(CLSID_clsMain);
    keep(DeleteTree(L"CLSID\\" + clsid));
    keep(DeleteTree(kProgId));
    return result;
}

}  // namespace qor::win32
