/*
 * Builds the scenarios' sessions, saves their pictures and creates the add-in through COM, noting
 * on the way where its DLL was loaded from. IniPath and JournalPath depend on that folder, so
 * CreateAddin has to succeed once before either is used.
 */
#include "e2e/e2e_context.h"

#include "driver/screenshot.h"
#include "host_adapters/wide_text.h"

namespace qor::e2e {

std::string Context::ConnectionString(const std::string& database) const {
    return "DRIVER=" + driver + ";SOCKET=" + socketPath + ";DATABASE=" + database + ";UID=root;CHARSET=utf8mb4";
}

std::shared_ptr<standin::StandinSession> Context::Connect(const std::string& database, const std::string& selectedKeys,
                                                          int32_t selectedCount) const {
    standin::StandinConfig config;
    config.connection = ConnectionString(database);
    config.selectedKeys = selectedKeys;
    config.selectedCount = selectedCount;
    return standin::StandinSession::Connect(config);
}

void Context::Picture(HWND window, const std::string& name) {
    try {
        win32::driver::SaveScreenshot(window, artifacts + L"\\" + win32::Utf8ToWide(name) + L".bmp");
    } catch (const std::exception& e) {
        // A picture that cannot be saved costs one failed check, and the scenario goes on to
        // answer its box.
        checks.expect(false, "picture " + name, e.what());
    }
}

win32::ComPtr<_clsMain> CreateAddin(Context& context) {
    CLSID clsid{};
    win32::ComPtr<_clsMain> addin;
    if (FAILED(CLSIDFromProgID(L"QorERPSwitchTAXCategory.clsMain", &clsid))) return addin;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__clsMain, reinterpret_cast<void**>(addin.put()));
    // Asked only after the creation, because the in-process server is what brings the DLL into
    // this process.
    if (HMODULE dll = GetModuleHandleW(L"QorERPSwitchTAXCategory.dll")) {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(dll, path, MAX_PATH);
        std::wstring folder(path, length);
        // Cuts the file name and the separator before it: C:\x\a.dll gives C:\x, to which IniPath
        // adds its own backslash.
        if (const auto slash = folder.find_last_of(L"\\/"); slash != std::wstring::npos) folder.resize(slash);
        context.dllFolder = folder;
    }
    return addin;
}

}  // namespace qor::e2e
