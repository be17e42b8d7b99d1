#include "com/registration.h"

#include <algorithm>
#include <string>
#include <vector>

#include "com/com_errors.h"
#include "com/module_state.h"
#include "platform/module_path.h"
#include "registry_table.h"

namespace qor::win32 {
namespace {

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
    // name nullptr: the key's default value.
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

std::wstring Resolve(const wchar_t* data, const std::wstring& modulePath) {
    const std::wstring text = data;
    return text == kDllPlaceholder ? modulePath : text;
}

// The entry keys and their parents, deepest first, without the shared roots
// ("CLSID", "TypeLib", "Interface") that other servers register under too.
std::vector<std::wstring> KeysDeepestFirst() {
    std::vector<std::wstring> keys;
    for (const auto& entry : kRegistryEntries) {
        std::wstring key = entry.key;
        keys.push_back(key);
        for (auto cut = key.rfind(L'\\'); cut != std::wstring::npos; cut = key.rfind(L'\\')) {
            key.resize(cut);
            if (key.find(L'\\') == std::wstring::npos) break;
            keys.push_back(key);
        }
    }
    const auto depth = [](const std::wstring& k) { return std::count(k.begin(), k.end(), L'\\'); };
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Deletes a key that holds neither subkeys nor values: what the other
// architecture registered beside ours under a shared key stays.
LONG DeleteIfEmpty(const std::wstring& path) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    DWORD subkeys = 0;
    DWORD values = 0;
    status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return status;
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Whether the class is registered in the other architecture's view of HKCR.
// The shared values (the ProgID, the type library's name) are one physical
// set on 64-bit Windows; they stay while that registration needs them. On
// 32-bit Windows the flag is ignored and this view is ours, already emptied.
bool OtherArchitectureRegistered() {
    constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_QUERY_VALUE | kOtherView, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

LONG DeleteValue(const wchar_t* path, const wchar_t* name) {
    const LONG status = RegDeleteKeyValueW(HKEY_CLASSES_ROOT, path, name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

HRESULT RegisterServer() {
    std::wstring modulePath;
    try {
        modulePath = ModuleFileName(ModuleHandle());
    } catch (...) {
        return FailureFromCurrentException();
    }
    for (const auto& entry : kRegistryEntries) {
        RegKey key(HKEY_CLASSES_ROOT, entry.key);
        const LONG status = key.set(entry.name, Resolve(entry.data, modulePath));
        if (status != ERROR_SUCCESS) return Check(status);
    }
    return S_OK;
}

HRESULT UnregisterServer() {
    HRESULT result = S_OK;
    const auto keep = [&](LONG status) {
        if (SUCCEEDED(result) && status != ERROR_SUCCESS) result = Check(status);
    };
    try {
        // Our own values first, so that on 32-bit Windows, where both views
        // are one, the check below no longer sees this registration.
        for (const auto& entry : kRegistryEntries) {
            if (!entry.shared) keep(DeleteValue(entry.key, entry.name));
        }
        if (!OtherArchitectureRegistered()) {
            for (const auto& entry : kRegistryEntries) {
                if (entry.shared) keep(DeleteValue(entry.key, entry.name));
            }
        }
        for (const auto& key : KeysDeepestFirst()) keep(DeleteIfEmpty(key));
    } catch (...) {
        keep(ERROR_OUTOFMEMORY);
    }
    return result;
}

}  // namespace qor::win32
