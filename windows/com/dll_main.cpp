// The DLL's entry points: the loader's DllMain and the four exports of a
// self-registering in-process server.
#include <windows.h>
#include <objbase.h>

#include "QorERPSwitchTAXCategory.h"
#include "com/class_factory.h"
#include "com/module_state.h"
#include "com/registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Stored before any export can run, because registration and type library loading
            // derive the DLL's path from this handle.
            qor::win32::SetModuleHandle(instance);
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH:
            // On detach, a non-null reserved means the process is ending; null means the DLL is
            // being unloaded, as by FreeLibrary, and its state is destroyed.
            qor::win32::ReleaseModuleState(reserved != nullptr);
            break;
        default: break;
    }
    return TRUE;
}

// S_OK lets COM unload the DLL, so a live object or a held lock must answer S_FALSE.
STDAPI DllCanUnloadNow() { return qor::win32::ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_clsMain)) return CLASS_E_CLASSNOTAVAILABLE;
    return qor::win32::GetClsMainFactory(iid, object);
}

STDAPI DllRegisterServer() { return qor::win32::RegisterServer(); }

STDAPI DllUnregisterServer() { return qor::win32::UnregisterServer(); }
