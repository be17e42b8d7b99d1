// The demo host: opens the demo database through the stand-in, shows its
// tax categories and items, and calls the add-in's three procedures as the
// ERP host does. With --walkthrough it also drives its own dialogs from a
// second thread and exits 0 only when every step reached its expected end.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_options.h"
#include "host_adapters/wide_text.h"
#include "main_window.h"
#include "standin/standin_config.h"
#include "standin/standin_session.h"
#include "walkthrough.h"

namespace {

using namespace qor;

// COM for this thread, in the single-threaded apartment the add-in's objects live in.
class ApartmentScope {
public:
    // S_FALSE, for a thread already initialised, also counts as success and must be balanced by
    // CoUninitialize; a failed call must not be.
    ApartmentScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ApartmentScope() {
        if (ok_) CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    // Starts at 1 because entry 0 is the program itself. The strings are copied, since LocalFree
    // releases the whole array in one block.
    for (int i = 1; i < count; ++i) args.emplace_back(raw[i]);
    LocalFree(raw);
    return args;
}

std::wstring BesideProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

void Complain(const std::string& text, bool quiet) {
    std::fputs(("qor_demo_host: " + text + "\n").c_str(), stderr);
    // A message box would wait for a click that nobody makes during a walk-through, so quiet
    // leaves only the stderr line.
    if (!quiet)
        MessageBoxW(nullptr, win32::Utf8ToWide(text).c_str(), win32::Utf8ToWide(demo::kMainCaption).c_str(),
                    MB_OK | MB_ICONSTOP);
}

int Run() {
    const demo::DemoOptions options = demo::ParseDemoOptions(Arguments());
    const std::wstring configPath = options.configPath.empty() ? BesideProgram(L"qor_demo_host.conf") : options.configPath;
    standin::StandinConfig config = standin::ReadStandinConfig(win32::WideToUtf8(configPath));
    demo::UserRights rights;
    // The command line wins over the configuration file. Both rights are taken before config is
    // moved into Connect below.
    rights.sessionLevel = options.sessionLevel.value_or(config.sessionLevel);
    rights.administrator = options.administrator.value_or(config.isAdmin != 0);

    // Declared before the session and the window, so it is destroyed after them and COM outlasts
    // whatever they hold.
    const ApartmentScope apartment;
    if (!apartment.ok()) throw std::runtime_error("COM cannot be started on the host's thread");
    auto session = standin::StandinSession::Connect(std::move(config));

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    demo::MainWindow window(instance, session, rights);
    std::unique_ptr<demo::Walkthrough> walk;
    if (options.walkthrough) {
        walk = std::make_unique<demo::Walkthrough>(window.window(), options.walkthroughShots);
        if (!options.companion.empty()) walk->SetCompanion(options.companion, configPath);
        // The callback captures the local pointer by reference, so it is good only while Run is on
        // the stack.
        window.OnProcedureDone(
            [&walk](demo::Procedure p, const demo::CallOutcome& outcome) { walk->ProcedureDone(p, outcome); });
    }
    window.Show(SW_SHOWNORMAL);
    if (walk) walk->Start();

    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Exit code 0 means that the walk-through succeeded and 1 that it did not; an exception that
    // reaches wWinMain gives 2.
    if (walk) return walk->Finish() ? 0 : 1;
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    bool quiet = false;
    // Looked up directly, since parsing the options may itself throw and Complain must know by
    // then whether to stay quiet.
    for (const std::wstring& a : Arguments()) quiet = quiet || a == L"--walkthrough";
    try {
        return Run();
    } catch (const std::exception& e) {
        Complain(e.what(), quiet);
        return 2;
    }
}
