#include "com/registration.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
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

struct KeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct OpenedKey {
    UniqueKey key;  // empty unless status is ERROR_SUCCESS
    LONG status;
};

OpenedKey OpenToRead(const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, access, &key);
    return {UniqueKey(status == ERROR_SUCCESS ? key : nullptr), status};
}

// The entry keys and their parents, deepest first, without the shared roots
// ("CLSID", "TypeLib", "Interface") that other servers register under too.
// ownOnly: only the keys of the values this architecture alone writes.
std::vector<std::wstring> KeysDeepestFirst(bool ownOnly) {
    std::vector<std::wstring> keys;
    for (const auto& entry : kRegistryEntries) {
        if (ownOnly && entry.shared) continue;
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
    const OpenedKey opened = OpenToRead(path.c_str(), KEY_READ);
    if (opened.status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (opened.status != ERROR_SUCCESS) return opened.status;
    DWORD subkeys = 0;
    DWORD values = 0;
    const LONG status = RegQueryInfoKeyW(opened.key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                         &values, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    const LONG deleted = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    return deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
}

// Every empty key of the table, ownOnly as for KeysDeepestFirst; the first
// failure is the one reported, and the pass goes on past it.
LONG DeleteEmptyKeys(bool ownOnly) {
    LONG first = ERROR_SUCCESS;
    for (const auto& key : KeysDeepestFirst(ownOnly)) {
        const LONG status = DeleteIfEmpty(key);
        if (first == ERROR_SUCCESS) first = status;
    }
    return first;
}

struct Registration {
    bool found;
    LONG status;  // why the view could not be read, or ERROR_SUCCESS
};

// Whether a view's in-process server key names a DLL: a string default value
// that is not empty. A key alone, or one with a threading model and no path
// (what a removal stopped halfway, or a hand-made key, leaves), is nothing
// COM could load. A view that cannot be read may hold a registration, so it
// counts as one and the status says why.
Registration ServerNamed(REGSAM view) {
    const OpenedKey server = OpenToRead(kServerKey, KEY_QUERY_VALUE | view);
    if (server.status == ERROR_FILE_NOT_FOUND) return {false, ERROR_SUCCESS};
    if (server.status != ERROR_SUCCESS) return {true, server.status};
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG status = RegQueryValueExW(server.key.get(), nullptr, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return {false, ERROR_SUCCESS};
    if (status != ERROR_SUCCESS) return {true, status};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {false, ERROR_SUCCESS};
    // One more character than the value holds: a value stored without its
    // terminator still reads as a terminated text.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    status = RegQueryValueExW(server.key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (status != ERROR_SUCCESS) return {true, status};
    return {data.front() != L'\0', ERROR_SUCCESS};
}

// Whether the class is registered in the other architecture's view of HKCR.
// The shared values (the ProgID, the type library's name) are one physical
// set on 64-bit Windows; they stay while that registration needs them. On
// 32-bit Windows the view flag is ignored and the view read is our own, from
// which our server's value and its emptied keys are gone by now.
Registration OtherArchitectureRegistered() {
    constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    return ServerNamed(kOtherView);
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
        // Our own values and their keys first: where both views are one,
        // the check below must not see this registration, not even its
        // emptied keys.
        for (const auto& entry : kRegistryEntries) {
            if (!entry.shared) keep(DeleteValue(entry.key, entry.name));
        }
        keep(DeleteEmptyKeys(true));
        const Registration other = OtherArchitectureRegistered();
        keep(other.status);
        if (!other.found) {
            for (const auto& entry : kRegistryEntries) {
                if (entry.shared) keep(DeleteValue(entry.key, entry.name));
            }
        }
        keep(DeleteEmptyKeys(false));
    } catch (...) {
        keep(ERROR_OUTOFMEMORY);
    }
    return result;
}

}  // namespace qor::win32
