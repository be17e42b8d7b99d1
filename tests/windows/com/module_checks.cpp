// The DLL as a file: unload counting, the version resource, and the Win32
// ports that read the settings file beside it.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <utility>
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

// The rules of IUnknown on both objects the DLL serves: each interface the
// object has is answered, every other refused with a null pointer, IUnknown
// is one pointer whichever face is asked, and the references come back to
// where they were.
void CheckIdentity(Checks& checks, const char* what, IUnknown* object,
                   const std::vector<std::pair<const IID*, bool>>& asked) {
    ComPtr<IUnknown> self;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(self.put()));
    // Release returns the count that remains, so an AddRef and Release pair reads the count
    // without changing it. self is held by now and still held at the second reading, so it weighs
    // equally in both.
    const ULONG before = (object->AddRef(), object->Release());
    for (const auto& [iid, answered] : asked) {
        // The place for the answer starts as a non-null value. A refusal that leaves it untouched
        // then fails the null test below, which a null start would have hidden.
        void* face = reinterpret_cast<void*>(1);
        const HRESULT hr = object->QueryInterface(*iid, &face);
        bool sameSelf = false;
        if (SUCCEEDED(hr) && face) {
            ComPtr<IUnknown> through;
            // COM promises one pointer per object for IUnknown alone; other faces of the same
            // object may have different addresses. So the face is asked for its IUnknown and that
            // is compared, not the face itself.
            static_cast<IUnknown*>(face)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(through.put()));
            sameSelf = through.get() == self.get();
            // face is a raw pointer, so its reference is given back by hand. Without this the
            // second reading would be one higher for every interface answered.
            static_cast<IUnknown*>(face)->Release();
        }
        const bool passed = answered ? hr == S_OK && sameSelf : hr == E_NOINTERFACE && face == nullptr;
        checks.expect(passed, std::string(what) + (answered ? ": answers an interface it has, with one IUnknown"
                                                             : ": refuses an interface it has not, with a null pointer"));
    }
    checks.expect(object->QueryInterface(IID_IUnknown, nullptr) == E_POINTER,
                  std::string(what) + ": QueryInterface without a place for the answer is E_POINTER");
    const ULONG after = (object->AddRef(), object->Release());
    checks.expect(after == before, std::string(what) + ": every reference taken was given back",
                  std::to_string(before) + " before, " + std::to_string(after) + " after");
}

void CheckUnknownRules(Checks& checks, IClassFactory& factory) {
    CheckIdentity(checks, "the class factory", &factory,
                  {{&IID_IUnknown, true}, {&IID_IClassFactory, true}, {&IID_IDispatch, false}, {&IID__clsMain, false}});
    ComPtr<IUnknown> outer, aggregated;
    // This object serves twice: as the would-be outer object of an aggregation, then as the
    // clsMain whose identity is checked.
    factory.CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(outer.put()));
    // IID_IUnknown is what an aggregating caller has to ask for, so the refusal can be put down to
    // the outer object and not to the interface.
    checks.expect(factory.CreateInstance(outer.get(), IID_IUnknown, reinterpret_cast<void**>(aggregated.put())) ==
                          CLASS_E_NOAGGREGATION && !aggregated,
                  "the class factory refuses aggregation");
    if (!outer) return;
    CheckIdentity(checks, "clsMain", outer.get(),
                  {{&IID_IDispatch, true}, {&IID__clsMain, true}, {&IID_ISupportErrorInfo, true},
                   {&IID_IClassFactory, false}, {&IID_IPersist, false}, {&IID_IMarshal, false}});
}

// Takes the module's count up and down step by step and asks DllCanUnloadNow between the steps. It
// must begin with no object, factory or lock of this DLL alive in the process, since a leftover
// one would already fail the S_OK expected first.
void CheckUnloadCounting(Checks& checks, HMODULE dll) {
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // GetProcAddress matches the exact name, so a decorated export such as _DllCanUnloadNow@0 is
    // not found. The step through void* avoids compiler warnings about casting between unlike
    // function pointer types.
    const auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    const auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    const bool exported = canUnload && getClassObject && GetProcAddress(dll, "DllRegisterServer") &&
                          GetProcAddress(dll, "DllUnregisterServer");
    checks.expect(exported, "the four server functions are exported undecorated");
    if (!exported) return;
    checks.expect(canUnload() == S_OK, "DllCanUnloadNow with nothing alive");
    ComPtr<IClassFactory> factory;
    getClassObject(CLSID_clsMain, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    checks.expect(factory && canUnload() == S_FALSE, "a class factory keeps the DLL loaded");
    if (!factory) return;
    ComPtr<IUnknown> object;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object.put()));
    // Runs while factory and object are held; the object it creates for itself is gone when it
    // returns, so the count is back to these two.
    CheckUnknownRules(checks, *factory.get());
    // From here the holders go one at a time: first the factory, leaving object and lock, then the
    // object, leaving the lock alone. Both answers must be S_FALSE, and S_OK comes after the lock
    // and the second factory are gone too.
    factory->LockServer(TRUE);
    factory.reset();
    const bool lockedAndAlive = canUnload() == S_FALSE;
    object.reset();
    const bool lockedOnly = canUnload() == S_FALSE;
    // The lock is released on a factory fetched again.
    getClassObject(CLSID_clsMain, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    factory->LockServer(FALSE);
    factory.reset();
    checks.expect(lockedAndAlive && lockedOnly && canUnload() == S_OK, "objects and locks are counted");
    ComPtr<IUnknown> unknown;
    // The id passed is a real one, but of an interface and not of a class, so the DLL must compare
    // the class id to refuse it.
    checks.expect(getClassObject(IID__clsMain, IID_IClassFactory, reinterpret_cast<void**>(unknown.put())) ==
                      CLASS_E_CLASSNOTAVAILABLE,
                  "DllGetClassObject refuses another class");
}

// Reads one text from the string table 040904B0, which is language 0409 (US English) and code page
// 04B0 (1200, Unicode). VerQueryValueW returns a pointer into data; the returned string is a copy
// and outlives it. A missing name gives an empty string, which matches none of the expected texts.
std::wstring VersionString(const std::vector<BYTE>& data, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return value;
}

void CheckVersion(Checks& checks, const std::wstring& dllPath) {
    DWORD handle = 0;
    // The size is 0 when the file has no version resource or can't be read; read then stays false
    // and the tests below stop before touching data or fixed.
    const DWORD size = GetFileVersionInfoSizeW(dllPath.c_str(), &handle);
    std::vector<BYTE> data(size);
    const bool read = size > 0 && GetFileVersionInfoW(dllPath.c_str(), 0, size, data.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const bool haveFixed = read && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    // MAKELONG takes the low word first: MAKELONG(8, 2) is 0x00020008, major 2 and minor 8. The
    // numbers here and the text 2.08 below are stored separately in the resource, so a version
    // change touches both checks.
    checks.expect(haveFixed && fixed->dwFileVersionMS == MAKELONG(8, 2) && fixed->dwFileVersionLS == 0 &&
                      fixed->dwProductVersionMS == MAKELONG(8, 2),
                  "file and product version 2.8.0.0");
    checks.expect(read && VersionString(data, L"ProductName") == L"QorSwitchTAXCategory" &&
                      VersionString(data, L"FileVersion") == L"2.08" &&
                      VersionString(data, L"OriginalFilename") == L"QorERPSwitchTAXCategory.dll",
                  "version texts: product name, 2.08, original file name");
}

// Works on the real settings file name in the DLL's folder, which must be writable. A file already
// there is deleted first, so the default is read from a missing file, and the test's own file is
// deleted at the end.
void CheckProfileStore(Checks& checks, HMODULE dll, const std::wstring& dllPath) {
    win32::Win32ProfileStore store(dll);
    // The folders are compared as text, so dllPath has to be spelled the way the store reports it,
    // with backslashes.
    const std::wstring folder = dllPath.substr(0, dllPath.find_last_of(L'\\'));
    checks.expect(store.ComponentFolder() == win32::WideToUtf8(folder), "the component folder is the DLL's own",
                  store.ComponentFolder());
    const std::string file = store.ComponentFolder() + "\\QorERPSwitchTAXCategory.ini";
    DeleteFileW(win32::Utf8ToWide(file).c_str());
    checks.expect(store.GetString("NEWVATSNORMAL", "VatHigh", "0", 254, file) == "0", "a missing file reads the default");
    // The blanks around 6,5 are deliberate: the value is expected back without them, its comma
    // kept.
    const bool written = store.WriteString("OLDTAXCATEGS", "CategNormal", "-1", file) &&
                         store.WriteString("NEWVATSNORMAL", "VatLow", " 6,5 ", file);
    checks.expect(written && store.GetString("OLDTAXCATEGS", "CategNormal", "0", 254, file) == "-1" &&
                      store.GetString("NEWVATSNORMAL", "VatLow", "0", 254, file) == "6,5",
                  "written values read back through the private-profile functions");
    // "é" exists in every Western and the Greek ANSI page, as ASCII does.
    const bool accented = store.WriteString("NEWVATSNORMAL", "Note", "caf\xC3\xA9", file);
    checks.expect(accented && store.GetString("NEWVATSNORMAL", "Note", "", 254, file) == "caf\xC3\xA9",
                  "text goes through the ANSI code page and back");
    const std::string longValue(300, '7');
    store.WriteString("NEWVATSNORMAL", "VatVLow", longValue, file);
    // 254 is the buffer size with its terminating null, so of the 300 sevens written 253 come
    // back.
    checks.expect(store.GetString("NEWVATSNORMAL", "VatVLow", "0", 254, file) == std::string(253, '7'),
                  "a long value is cut to 253 characters");
    checks.expect(!store.WriteString("OLDTAXCATEGS", "CategNormal", "1", "C:\\no such folder\\x\\a.ini"),
                  "a write into a missing folder reports failure");
    DeleteFileW(win32::Utf8ToWide(file).c_str());
}

}  // namespace

// The module handle taken here keeps the DLL loaded through the three checks, which use its
// exports and its path. It is freed last, when no pointer into the DLL is in use.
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
