// The DLL as a file: unload counting, the version resource, and the Win32
// ports that read the settings file beside it.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "QorERPSwitchTAXCategory.h"
#include "host_adapters/com_ptr.h"
#include "host_adapters/wide_text.h"
#include "platform/module_path.h"
#include "platform/win32_profile_store.h"
#include "com/client_checks.h"

namespace qor::wintest {
namespace {

using win32::ComPtr;

// Fetches the entry points by their plain names and walks the DLL's life count up and down in a
// fixed order: nothing alive, a factory alone, an object plus a lock, the lock alone, nothing
// again. Each stage drops exactly one kind of holder, so an S_OK that comes too early points to
// the kind that is not counted.
void CheckUnloadCounting(Checks& checks, HMODULE dll) {
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    const auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    const bool exported = canUnload && getClassObject && GetProcAddress(dll, "DllRegisterServer") &&
                          GetProcAddress(dll, "DllUnregisterServer");
    checks.expect(exported, "the four server functions are exported undecorated");
    if (!exported) return;
    // The count belongs to the whole module, so an object of this DLL or a lock still held by
    // earlier checks in the same process would fail this one.
    checks.expect(canUnload() == S_OK, "DllCanUnloadNow with nothing alive");
    ComPtr<IClassFactory> factory;
    getClassObject(CLSID_clsMain, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    checks.expect(factory && canUnload() == S_FALSE, "a class factory keeps the DLL loaded");
    if (!factory) return;
    ComPtr<IUnknown> object;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object.put()));
    // The lock is taken before the factory goes, so that the object and the lock are the only two
    // holders left for the next question.
    factory->LockServer(TRUE);
    factory.reset();
    const bool lockedAndAlive = canUnload() == S_FALSE;
    object.reset();
    // With the object released as well, only LockServer(TRUE) can still account for S_FALSE here.
    const bool lockedOnly = canUnload() == S_FALSE;
    // The lock is released on a factory fetched again.
    getClassObject(CLSID_clsMain, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    factory->LockServer(FALSE);
    factory.reset();
    // The last canUnload() runs inside this expression, after the lock and the second factory are
    // gone; moved above them it would answer S_FALSE.
    checks.expect(lockedAndAlive && lockedOnly && canUnload() == S_OK, "objects and locks are counted");
    ComPtr<IUnknown> unknown;
    // An interface identifier is passed where a class identifier belongs: a well-formed GUID that
    // names no class to create.
    checks.expect(getClassObject(IID__clsMain, IID_IClassFactory, reinterpret_cast<void**>(unknown.put())) ==
                      CLASS_E_CLASSNOTAVAILABLE,
                  "DllGetClassObject refuses another class");
}

// The path picks a single language and code page block, so strings stored under another block come
// back empty, as does an unknown name. VerQueryValueW points value into data; returning a wstring
// copies the text, so the result may outlive the buffer.
std::wstring VersionString(const std::vector<BYTE>& data, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return value;
}

void CheckVersion(Checks& checks, const std::wstring& dllPath) {
    DWORD handle = 0;
    // A size of 0 means there is no version resource to read. The read is then skipped and both
    // checks below fail through their && chains without touching fixed or the empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(dllPath.c_str(), &handle);
    std::vector<BYTE> data(size);
    const bool read = size > 0 && GetFileVersionInfoW(dllPath.c_str(), 0, size, data.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const bool haveFixed = read && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    // MAKELONG takes the low word first: MAKELONG(8, 2) is 0x00020008, major 2 in the high word
    // and minor 8 in the low one. The LS half of 0 supplies the last two zeros of 2.8.0.0.
    checks.expect(haveFixed && fixed->dwFileVersionMS == MAKELONG(8, 2) && fixed->dwFileVersionLS == 0 &&
                      fixed->dwProductVersionMS == MAKELONG(8, 2),
                  "file and product version 2.8.0.0");
    checks.expect(read && VersionString(data, L"ProductName") == L"QorSwitchTAXCategory" &&
                      VersionString(data, L"FileVersion") == L"2.08" &&
                      VersionString(data, L"OriginalFilename") == L"QorERPSwitchTAXCategory.dll",
                  "version texts: product name, 2.08, original file name");
}

// Works on the real settings file name in the DLL's own folder, so that folder must be writable,
// and an ini file already lying there is lost.
void CheckProfileStore(Checks& checks, HMODULE dll, const std::wstring& dllPath) {
    win32::Win32ProfileStore store(dll);
    // Needs a full path with backslashes. Without one, find_last_of gives npos, the whole string
    // counts as the folder, and the comparison fails.
    const std::wstring folder = dllPath.substr(0, dllPath.find_last_of(L'\\'));
    checks.expect(store.ComponentFolder() == win32::WideToUtf8(folder), "the component folder is the DLL's own",
                  store.ComponentFolder());
    const std::string file = store.ComponentFolder() + "\\QorERPSwitchTAXCategory.ini";
    // A file left by an earlier run would answer the next read with its own value in place of the
    // default "0".
    DeleteFileW(win32::Utf8ToWide(file).c_str());
    checks.expect(store.GetString("NEWVATSNORMAL", "VatHigh", "0", 254, file) == "0", "a missing file reads the default");
    // The blanks around 6,5 are deliberate input: the read below must return the value without
    // them.
    const bool written = store.WriteString("OLDTAXCATEGS", "CategNormal", "-1", file) &&
                         store.WriteString("NEWVATSNORMAL", "VatLow", " 6,5 ", file);
    checks.expect(written && store.GetString("OLDTAXCATEGS", "CategNormal", "0", 254, file) == "-1" &&
                      store.GetString("NEWVATSNORMAL", "VatLow", "0", 254, file) == "6,5",
                  "written values read back through the private-profile functions");
    // "é" exists in every Western and the Greek ANSI page, as ASCII does.
    const bool accented = store.WriteString("NEWVATSNORMAL", "Note", "caf\xC3\xA9", file);
    checks.expect(accented && store.GetString("NEWVATSNORMAL", "Note", "", 254, file) == "caf\xC3\xA9",
                  "text goes through the ANSI code page and back");
    // The size 254 counts the terminating null, so 253 of the 300 sevens can come back.
    const std::string longValue(300, '7');
    store.WriteString("NEWVATSNORMAL", "VatVLow", longValue, file);
    checks.expect(store.GetString("NEWVATSNORMAL", "VatVLow", "0", 254, file) == std::string(253, '7'),
                  "a long value is cut to 253 characters");
    checks.expect(!store.WriteString("OLDTAXCATEGS", "CategNormal", "1", "C:\\no such folder\\x\\a.ini"),
                  "a write into a missing folder reports failure");
    DeleteFileW(win32::Utf8ToWide(file).c_str());
}

}  // namespace

// The handle taken here keeps the module loaded through all three groups of checks, and the
// profile store built on it is destroyed before FreeLibrary. The version check alone works from
// the path and not from the handle.
void RunModuleChecks(Checks& checks, const std::wstring& dllPath) {
    HMODULE dll = LoadLibraryW(dllPath.c_str());
    checks.expect(dll != nullptr, "the DLL loads by its path");
    if (!dll) return;
    CheckUnloadCounting(checks, dll);
    CheckVersion(checks, dllPath);
    CheckProfileStore(checks, dll, dllPath);
    FreeLibrary(dll);
}

}  // namespace qor::wintest
