#include "com/module_state.h"

#include <atomic>
#include <memory>

#include "QorERPSwitchTAXCategory.h"
#include "com/component_instance.h"
#include "host_adapters/com_ptr.h"
#include "platform/module_path.h"

namespace qor::win32 {
namespace {

struct ModuleState {
    HMODULE module = nullptr;
    std::atomic<long> objects{0};
    std::atomic<long> locks{0};
    ComPtr<ITypeInfo> clsMainInfo;
    std::unique_ptr<AddinRuntime> runtime;
};

// The only global of the DLL.
ModuleState g_module;

}  // namespace

void SetModuleHandle(HMODULE module) { g_module.module = module; }
HMODULE ModuleHandle() { return g_module.module; }

void ObjectCreated() { ++g_module.objects; }
void ObjectDestroyed() { --g_module.objects; }
void LockModule(bool lock) { lock ? ++g_module.locks : --g_module.locks; }
bool ModuleInUse() { return g_module.objects > 0 || g_module.locks > 0; }

HRESULT ClsMainTypeInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    // Everything runs on the host's user-interface thread: no lock is needed.
    if (!g_module.clsMainInfo) {
        ComPtr<ITypeLib> library;
        const std::wstring path = ModuleFileName(g_module.module);
        HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put());
        if (FAILED(hr)) return hr;
        hr = library->GetTypeInfoOfGuid(IID__clsMain, g_module.clsMainInfo.put());
        if (FAILED(hr)) return hr;
    }
    *info = g_module.clsMainInfo.copyOut();
    return S_OK;
}

Component& TheComponent() {
    if (!g_module.runtime) g_module.runtime = std::make_unique<AddinRuntime>(g_module.module);
    return g_module.runtime->component();
}

void ReleaseModuleState(bool processEnding) {
    if (processEnding) {
        // Deliberately left: destroying windows or releasing COM objects
        // while the process is tearing down can crash it.
        static_cast<void>(g_module.runtime.release());
        static_cast<void>(g_module.clsMainInfo.detach());
        return;
    }
    g_module.runtime.reset();
    g_module.clsMainInfo.reset();
}

}  // namespace qor::win32
