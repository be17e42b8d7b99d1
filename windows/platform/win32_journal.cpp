#include "platform/win32_journal.h"

#include "journal/file_journal.h"
#include "platform/module_path.h"
#include "platform/win32_journal_file.h"

namespace qor::win32 {

std::vector<std::filesystem::path> JournalPlaces(HMODULE component) {
    std::vector<std::filesystem::path> places;
    const std::wstring settingsFolder = ModuleFolder(component);
    if (!settingsFolder.empty()) places.push_back(std::filesystem::path(settingsFolder) / journal::kJournalFileName);
    // From the environment the system gives every user's process: no shell DLL in the host for one folder name.
    wchar_t localAppData[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        places.push_back(std::filesystem::path(localAppData) / L"QorERPSwitchTAXCategory" / journal::kJournalFileName);
    return places;
}

journal::Stamp Win32Journal::Now() { return JournalStamp(); }

journal::AppendResult Win32Journal::Append(const std::string& recordText) {
    journal::FileJournal file(JournalPlaces(component_), AppendWholeRecord, JournalStamp);
    return file.Append(recordText);
}

}  // namespace qor::win32
