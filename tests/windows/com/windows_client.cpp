// The Windows tier's compiled client: `windows_client.exe <path of the DLL>`.
// Prints one line per check; the exit code is the number of failed checks.
#include <windows.h>
#include <objbase.h>

#include "support/check.h"
#include "com/client_checks.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    qor::wintest::Checks checks;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 101;
    qor::wintest::RunComChecks(checks);
    qor::wintest::RunAdapterChecks(checks);
    CoFreeUnusedLibraries();
    qor::wintest::RunModuleChecks(checks, argv[1]);
    CoUninitialize();
    return checks.failed();
}
