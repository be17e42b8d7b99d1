#include "platform/win32_journal.h"

#include <shlobj.h>

#include <string>

#include "host_adapters/wide_text.h"
#include "journal/file_journal.h"
#include "platform/module_path.h"
#include "platform/win32_journal_file.h"
#include "settings/settings_file.h"

namespace qor::win32 {
namespace {

constexpr const wchar_t* kFallbackFolder = L"QorERPSwitchTAXCategory";

// [JOURNAL] Path of the settings file, read with the private-profile
// function like the file's other keys, in the system's ANSI code page.
std::filesystem::path ConfiguredPlace(const std::wstring& settingsFolder) {
    try {
        const std::string settingsFile =
            WideToCodePage(settingsFolder + L"\\" + Utf8ToWide(settings::kIniFileName), CP_ACP);
        std::string buffer(4096, '\0');
        const DWORD length = GetPrivateProfileStringA(kJournalSection, kJournalPathKey, "", buffer.data(),
                                                      static_cast<DWORD>(buffer.size()), settingsFile.c_str());
        if (length == 0) return {};
        const std::filesystem::path place(CodePageToWide(std::string_view(buffer.data(), length), CP_ACP));
        return place.is_absolute() ? place : std::filesystem::path(settingsFolder) / place;
    } catch (const std::exception&) {
        return {};  // a folder without an ANSI name has no settings file to read
    }
}

// The system's name of the user's local application data folder. Shell32 is
// loaded only for this call (the DLL imports nothing beyond the base system
// DLLs) and only from the system folder.
std::filesystem::path LocalApplicationData() {
    using KnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell) return {};
    std::filesystem::path folder;
    const auto known = reinterpret_cast<KnownFolderPath>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    PWSTR path = nullptr;
    if (known && SUCCEEDED(known(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    FreeLibrary(shell);
    return folder;
}

struct FoundPlaces {
    std::vector<std::filesystem::path> files;
    std::filesystem::path fallbackFolder;
};

FoundPlaces FindPlaces(HMODULE component) {
    FoundPlaces places;
    const std::wstring settingsFolder = ModuleFolder(component);
    if (!settingsFolder.empty()) {
        const std::filesystem::path configured = ConfiguredPlace(settingsFolder);
        if (!configured.empty()) places.files.push_back(configured);
        places.files.push_back(std::filesystem::path(settingsFolder) / journal::kJournalFileName);
    }
    const std::filesystem::path local = LocalApplicationData();
    if (!local.empty()) {
        places.fallbackFolder = local / kFallbackFolder;
        places.files.push_back(places.fallbackFolder / journal::kJournalFileName);
    }
    return places;
}

}  // namespace

std::vector<std::filesystem::path> JournalPlaces(HMODULE component) { return FindPlaces(component).files; }

journal::Stamp Win32Journal::Now() { return JournalStamp(); }

journal::AppendResult Win32Journal::Append(const std::string& recordText) {
    const FoundPlaces places = FindPlaces(component_);
    // Only the fallback's own folder is made: a Path or a settings folder
    // that is missing is a place that fails, not one to be created.
    if (!places.fallbackFolder.empty()) CreateDirectoryW(places.fallbackFolder.c_str(), nullptr);
    journal::FileJournal file(places.files, AppendWholeRecord, JournalStamp);
    return file.Append(recordText);
}

std::vector<std::string> Win32Journal::Places() {
    std::vector<std::string> texts;
    for (const std::filesystem::path& place : JournalPlaces(component_)) texts.push_back(journal::PathText(place));
    return texts;
}

}  // namespace qor::win32
