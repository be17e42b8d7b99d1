// The Windows end-to-end tier's program:
//   windows_e2e.exe <ODBC driver> <server socket> <folder of the pictures> [qorvat.exe]
//   windows_e2e.exe --planted-path <journal> <ODBC driver> <server socket> <folder of the pictures>
// Creates the registered add-in by its ProgID, connects the stand-in host to
// the throwaway server, exposes it as COM objects and drives the three
// dialogs as a user does. With qorvat.exe, each of the three runs gets its
// snapshot before it and its check after it. With --planted-path, only one
// run with a [JOURNAL] Path planted in the settings file, whose record the
// journal named must take: the installer tier's check of the DLL that its
// package installed, with the site file that the package wrote. One line per check, then
// "N passed, M failed"; the exit code is the number of failed checks.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string_view>

#include "e2e/e2e_context.h"
#include "host_adapters/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    std::wstring plantedExpected;
    if (argc > 2 && std::wstring_view(argv[1]) == L"--planted-path") {
        plantedExpected = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 4) {
        std::printf("usage: windows_e2e [--planted-path <journal>] <driver> <socket> <artifacts folder> [qorvat.exe]\n");
        return 100;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 101;
    qor::e2e::Context context;
    context.driver = qor::win32::WideToUtf8(argv[1]);
    context.socketPath = qor::win32::WideToUtf8(argv[2]);
    context.artifacts = argv[3];
    if (argc > 4) context.companion = argv[4];
    {
        const auto addin = qor::e2e::CreateAddin(context);
        context.checks.expect(static_cast<bool>(addin), "CoCreateInstance by ProgID gives the registered clsMain");
        context.checks.expect(!context.dllFolder.empty(), "the DLL loaded from its registered folder",
                              qor::win32::WideToUtf8(context.dllFolder));
        if (addin && !context.dllFolder.empty() && !plantedExpected.empty()) {
            qor::e2e::RunPlantedJournalPath(context, "planted path", plantedExpected);
        } else if (addin && !context.dllFolder.empty()) {
            qor::e2e::RunProfileAgreement(context);
            qor::e2e::RunNewVatScenarios(context);
            qor::e2e::RunRestoreScenario(context);
            qor::e2e::RunItemScenario(context);
            qor::e2e::RunBusyCursorScenario(context);
            qor::e2e::RunJournalScenario(context);
        }
    }
    CoUninitialize();
    const int failed = context.checks.failed();
    std::printf("e2e program: %d failed\n", failed);
    return failed;
}
