// What every end-to-end scenario shares: the checks it reports, the add-in
// created by its ProgID, the stand-in sessions on the throwaway server, the
// settings file beside the DLL and the folder of the pictures.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QorERPSwitchTAXCategory.h"
#include "host_adapters/com_ptr.h"
#include "standin/standin_session.h"
#include "support/check.h"

namespace qor::e2e {

struct Context {
    wintest::Checks checks;
    std::string driver;      // DRIVER= value of the connection string
    std::string socketPath;  // the throwaway server's socket
    std::wstring artifacts;  // folder of the screenshots
    std::wstring dllFolder;  // where the registered DLL lives (found once it is loaded)
    std::wstring companion;  // qorvat.exe, to snapshot and check around each run; empty: not done

    // A session on one of the throwaway databases.
    std::shared_ptr<standin::StandinSession> Connect(const std::string& database, const std::string& selectedKeys = {},
                                                     int32_t selectedCount = 0) const;
    // The connection string of Connect, without the selection.
    std::string ConnectionString(const std::string& database) const;
    std::wstring IniPath() const { return dllFolder + L"\\QorERPSwitchTAXCategory.ini"; }
    // The journal the DLL appends to, beside its settings file.
    std::wstring JournalPath() const { return dllFolder + L"\\QorERPSwitchTAXCategory.log"; }
    // A BMP of the window (or the screen when null) named name.bmp among the artifacts.
    void Picture(HWND window, const std::string& name);
};

// CoCreateInstance of QorERPSwitchTAXCategory.clsMain by its ProgID.
win32::ComPtr<_clsMain> CreateAddin(Context& context);

void RunProfileAgreement(Context& context);
void RunNewVatScenarios(Context& context);
void RunRestoreScenario(Context& context);
void RunItemScenario(Context& context);
void RunBusyCursorScenario(Context& context);
void RunJournalScenario(Context& context);
// One restore run with a [JOURNAL] Path planted in the settings file, which every user may write: its
// record must go to expected, the first place the add-in may take, and note the path it passed over.
void RunPlantedJournalPath(Context& context, const std::string& scenario, const std::filesystem::path& expected);

}  // namespace qor::e2e
