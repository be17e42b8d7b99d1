#include "platform/win32_journal.h"

#include <shlobj.h>

#include <string>

#include "host_adapters/wide_text.h"
#include "journal/file_journal.h"
#include "platform/module_path.h"
#include "platform/site_journal_place.h"
#include "platform/win32_journal_file.h"
#include "settings/settings_file.h"

namespace qor::win32 {
namespace {

constexpr const wchar_t* kFallbackFolder = L"QorERPSwitchTAXCategory";

// A [JOURNAL] Path in the settings file, which every user may write, is
// an earlier version's place: it is not taken, and the record says so.
std::string IgnoredSettingsPlace(const std::filesystem::path& settingsFolder) {
    const std::filesystem::path settingsFile = settingsFolder / std::filesystem::path(Utf8ToWide(settings::kIniFileName));
    const JournalPathSetting setting = ReadJournalPath(settingsFile);
    if (setting.value.empty()) return {};
    return PassedOverNote(settingsFile, setting,
                          "users may write this file; the journal's place is set in " +
                              journal::PathText(std::filesystem::path(kSiteFileName)));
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

}  // namespace

FoundPlaces FindJournalPlaces(HMODULE component) {
    FoundPlaces found;
    const std::wstring folder = ModuleFolder(component);
    if (!folder.empty()) {
        const SitePlace site = ReadSitePlace(folder);
        if (!site.passedOver.empty()) found.passedOver.push_back(site.passedOver);
        if (!site.file.empty()) found.places.push_back({site.file, NewJournalRights::Package, true});
        if (std::string ignored = IgnoredSettingsPlace(folder); !ignored.empty())
            found.passedOver.push_back(std::move(ignored));
        found.places.push_back({std::filesystem::path(folder) / journal::kJournalFileName, NewJournalRights::Package});
    }
    const std::filesystem::path local = LocalApplicationData();
    if (!local.empty()) {
        found.fallbackFolder = local / kFallbackFolder;
        found.places.push_back({found.fallbackFolder / journal::kJournalFileName, NewJournalRights::Inherited});
    }
    return found;
}

journal::Stamp Win32Journal::Now() { return JournalStamp(); }

journal::AppendResult Win32Journal::Append(const std::string& recordText) {
    return AppendRecord([&recordText](const journal::PlaceNotes&) { return recordText; });
}

journal::AppendResult Win32Journal::AppendRecord(const journal::RecordFor& record) {
    const FoundPlaces found = FindJournalPlaces(component_);
    // Only the fallback's own folder is made: a Path or a settings folder
    // that is missing is a place that fails, not one to be created.
    if (!found.fallbackFolder.empty()) CreateDirectoryW(found.fallbackFolder.c_str(), nullptr);
    std::vector<std::filesystem::path> files;
    for (const JournalPlace& place : found.places) files.push_back(place.file);
    // The journal tries its files in the order given, one call each: the
    // place of the n-th call is the n-th place, with its rights.
    std::size_t next = 0;
    const auto append = [&found, &next](const std::filesystem::path& file, std::string_view text,
                                        journal::PlaceError& error) {
        const NewJournalRights rights =
            next < found.places.size() ? found.places[next].rights : NewJournalRights::Inherited;
        ++next;
        return AppendWholeRecord(file, text, rights, error);
    };
    journal::FileJournal journal(std::move(files), journal::PlaceAppender(append), JournalStamp, found.passedOver);
    journal::AppendResult result = journal.AppendRecord(record);
    // A DLL copied by hand into a folder without the package's journal has
    // its private one as its place: that alone is no news. Anything else
    // that sent the record on (a held, denied or refused journal, or a site
    // place that failed at all) is.
    result.divertedNotice = false;
    for (std::size_t i = 0; i < result.divertedFrom.size() && i < found.places.size(); ++i)
        if (result.divertedFrom[i].why != journal::PlaceFailure::NotFound || found.places[i].site)
            result.divertedNotice = true;
    return result;
}

journal::AppendResult Win32Journal::AppendAt(const std::string& place, const std::string& recordText) {
    const std::filesystem::path file(std::u8string(place.begin(), place.end()));
    // The rights a journal made there would get are the place's own; the
    // file normally exists already, made by the begun record.
    NewJournalRights rights = NewJournalRights::Inherited;
    for (const JournalPlace& found : FindJournalPlaces(component_).places)
        if (found.file == file) rights = found.rights;
    journal::AppendResult result;
    result.places = {place};
    journal::PlaceError error;
    result.written = AppendWholeRecord(file, recordText, rights, error);
    if (!result.written) result.reasons = {std::move(error.text)};
    return result;
}

std::vector<std::string> Win32Journal::Places() {
    std::vector<std::string> texts;
    for (const JournalPlace& place : FindJournalPlaces(component_).places) texts.push_back(journal::PathText(place.file));
    return texts;
}

std::vector<std::string> Win32Journal::PassedOver() { return FindJournalPlaces(component_).passedOver; }

}  // namespace qor::win32
