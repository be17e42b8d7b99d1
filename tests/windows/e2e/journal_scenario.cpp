// Where the add-in keeps its journal: beside the settings file after the
// runs of the other scenarios; at the [JOURNAL] Path of the site file when
// it gives one, never at the one of the settings file that users may write; in the user's local application data when the settings
// folder cannot take it; and, when none can, a warning after the outcome that
// names each place and why it refused, a lock that another writer never gives
// up included. A folder of the journal's name stands for a place that cannot
// be written: Wine, run as root, enforces no permission that would.
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "driver/user_input.h"
#include "driver/window_search.h"
#include "e2e/box_expect.h"
#include "e2e/e2e_context.h"
#include "e2e/entry_calls.h"
#include "e2e/showing.h"
#include "host_adapters/wide_text.h"
#include "platform/unique_handle.h"
#include "standin/host_objects/host_objects.h"

namespace qor::e2e {
namespace {

namespace drv = win32::driver;
namespace fs = std::filesystem;

constexpr const char* kCaption = "Επαναφορά Κατηγοριών Συντελεστών ΦΠΑ";
constexpr const char* kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
const std::string kConfirmation =
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;";
constexpr const wchar_t* kJournalName = L"QorERPSwitchTAXCategory.log";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Lines(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 2;
    }
}

// The run's id in a record's line; empty when it has none.
std::string IdOf(const std::string& line) {
    const std::string field = "\"id\":\"";
    const std::size_t at = line.find(field);
    if (at == std::string::npos || line.size() < at + field.size() + 33) return {};
    const std::string id = line.substr(at + field.size(), 32);
    return line[at + field.size() + 32] == '"' && id.find_first_not_of("0123456789abcdef") == std::string::npos ? id : "";
}

// One committed run as the add-in writes it to one place: the record that it
// has begun, before the commit, and then its outcome's, under the same id.
bool BegunThenCommitted(const std::string& records) {
    if (Lines(records) != 2) return false;
    const std::vector<std::string> lines = SplitLines(records);
    const std::string& begun = lines[0];
    const std::string& ended = lines[1];
    return !IdOf(begun).empty() && IdOf(begun) == IdOf(ended) && begun.find("\"begun\":true") != std::string::npos &&
           begun.find("\"outcome\":") == std::string::npos && ended.find("\"outcome\":\"committed\"") != std::string::npos &&
           ended.find("\"begun\":") == std::string::npos;
}

// The warning names each place, and below it the reason, which carries the
// system's text: the reason must begin with the call that failed and hold what.
bool WarningNames(const std::string& text, const std::vector<std::pair<fs::path, std::vector<std::string>>>& places) {
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.size() != 2 + 2 * places.size()) return false;
    if (lines[0] != "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. Το αποτέλεσμά της "
                    "δεν επηρεάζεται από αυτό." ||
        lines[1] != "Δοκιμάστηκαν οι θέσεις:")
        return false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (lines[2 + 2 * i] != win32::WideToUtf8(places[i].first.wstring())) return false;
        for (const std::string& piece : places[i].second)
            if (lines[3 + 2 * i].find(piece) == std::string::npos) return false;
    }
    return true;
}

// The next box is that warning: checked, pictured and answered.
void MeetWarning(Context& context, const std::string& what,
                 const std::vector<std::pair<fs::path, std::vector<std::string>>>& places, const std::string& picture) {
    const auto box = drv::WaitForMessageBox();
    context.Picture(box.window, picture);
    context.checks.expect(WarningNames(box.text, places) && box.title == kApplicationTitle && box.buttons.size() == 1 &&
                              box.icon == MB_ICONEXCLAMATION,
                          what, "saw \"" + box.text + "\" titled \"" + box.title + "\"");
    drv::Answer(box, IDOK);
}

// The next box is the warning of a record that a later place took: the
// places that failed, each with why, then the one that holds it.
void MeetDiverted(Context& context, const std::string& what, const fs::path& failed, const std::string& why,
                  const fs::path& recordedAt) {
    const auto box = drv::WaitForMessageBox();
    context.Picture(box.window, "journal-diverted");
    const std::vector<std::string> lines = SplitLines(box.text);
    const bool names = lines.size() == 6 &&
                       lines[0] == "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στην πρώτη θέση του αρχείου καταγραφής "
                                   "εκτελέσεων και καταγράφηκε σε άλλη. Το αποτέλεσμά της δεν επηρεάζεται από αυτό." &&
                       lines[1] == "Δοκιμάστηκαν οι θέσεις:" && lines[2] == win32::WideToUtf8(failed.wstring()) &&
                       lines[3].find(why + ": CreateFileW: ") != std::string::npos &&
                       lines[4] == "Η εγγραφή γράφτηκε στη θέση:" && lines[5] == win32::WideToUtf8(recordedAt.wstring());
    context.checks.expect(names && box.title == kApplicationTitle && box.buttons.size() == 1 && box.icon == MB_ICONEXCLAMATION,
                          what, "saw \"" + box.text + "\" titled \"" + box.title + "\"");
    drv::Answer(box, IDOK);
}

// Another writer's lock on file, never given up while it lives.
class HeldLock {
public:
    explicit HeldLock(const fs::path& file)
        : handle_(win32::OwnHandle(CreateFileW(file.c_str(), FILE_READ_DATA | FILE_APPEND_DATA,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
        OVERLAPPED whole{};
        held_ = handle_ && LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        OVERLAPPED whole{};
        if (held_) UnlockFileEx(handle_.get(), 0, MAXDWORD, MAXDWORD, &whole);
    }
    bool held() const { return held_; }

private:
    win32::UniqueHandle handle_;
    bool held_ = false;
};

fs::path LocalAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return fs::path(folder) / L"QorERPSwitchTAXCategory";
}

// A restore run with the same category twice: committed without a statement.
// after: the boxes the user meets after the success message.
ShowingOutcome RunEqualCategories(Context& context, const std::string& scenario, const std::function<void()>& after) {
    const auto session = context.Connect("qor_e2e_restore");
    return RunShowing(
        [&] { return CallErpDoActions(context, session); },
        [&] {
            const HWND form = drv::WaitForWindow(kCaption);
            drv::ChooseEntry(drv::FindControlByName(form, "IDC_NEW_NORMAL"), 0);
            drv::Click(drv::FindControlByName(form, "ID_EXECUTE"));
            MeetBox(context, scenario + ": Εκτέλεση asks for confirmation", {kConfirmation, kRunTitle, 2, 0}, IDYES);
            MeetBox(context, scenario + ": the run reports its success",
                    {"Η μετατροπή ολοκληρώθηκε επιτυχώς", kRunTitle, 1, 0}, IDOK);
            after();
            drv::Click(drv::FindControlByName(form, "ID_CANCEL"));
            context.checks.expect(drv::WaitUntilGone(form), scenario + ": Τέλος hides the dialog");
        });
}

}  // namespace

void RunPlantedJournalPath(Context& context, const std::string& scenario, const fs::path& expected) {
    auto& checks = context.checks;
    const std::string settings = win32::WideToCodePage(context.IniPath(), CP_ACP);
    const fs::path planted = fs::path(context.dllFolder) / L"planted.log";
    std::error_code ignored;
    try {
        fs::remove(planted, ignored);
        const std::string before = ReadAll(expected);
        WritePrivateProfileStringA("JOURNAL", "Path", "planted.log", settings.c_str());
        ExpectShowingEnded(checks, scenario, RunEqualCategories(context, scenario, [] {}));
        const std::string after = ReadAll(expected);
        // The run's own record: what the file holds beyond what it held before.
        const bool appended = after.size() > before.size() && after.compare(0, before.size(), before) == 0;
        const std::string record = appended ? after.substr(before.size()) : std::string();
        checks.expect(BegunThenCommitted(record) && record.find("\"procedure\":\"ERPDoActions\"") != std::string::npos,
                      scenario + ": the run's begun record and its outcome's go to " + win32::WideToUtf8(expected.wstring()),
                      appended ? record.substr(0, 200) : "the file gained no record");
        const std::size_t field = record.find("\"passedOver\":[");
        const std::string noted = field == std::string::npos ? std::string() : record.substr(field);
        checks.expect(!fs::exists(planted) &&
                          noted.find("QorERPSwitchTAXCategory.ini: [JOURNAL] Path=planted.log not taken") != std::string::npos,
                      scenario + ": the settings file's [JOURNAL] Path is passed over, and the record says so",
                      (fs::exists(planted) ? "planted.log was written; " : "") + noted.substr(0, 300));
    } catch (const std::exception& e) {
        checks.expect(false, scenario, e.what());
    }
    WritePrivateProfileStringA("JOURNAL", nullptr, nullptr, settings.c_str());
    fs::remove(planted, ignored);
}

void RunJournalScenario(Context& context) {
    auto& checks = context.checks;
    const fs::path beside = fs::path(context.dllFolder) / kJournalName;
    const fs::path fallbackFolder = LocalAppDataFolder();
    const fs::path fallback = fallbackFolder / kJournalName;
    std::error_code ignored;
    try {
        const std::string kept = ReadAll(beside);
        checks.expect(kept.find("\"procedure\":\"ERPDoActions\"") != std::string::npos &&
                          kept.find("\"procedure\":\"NewVATApply\"") != std::string::npos &&
                          kept.find("\"procedure\":\"UpdateVATCateg\"") != std::string::npos,
                      "journal: the runs of the three procedures are recorded beside the settings file",
                      std::to_string(Lines(kept)) + " records in " + win32::WideToUtf8(beside.wstring()));

        // The settings folder cannot take the journal: a folder stands in its name.
        fs::rename(beside, beside.wstring() + L".kept", ignored);
        fs::create_directory(beside, ignored);
        fs::remove(fallback, ignored);
        // The package's journal is there but cannot be appended to: the run
        // says where its record went instead, after its outcome.
        const auto fellBack = RunEqualCategories(context, "journal fallback", [&] {
            MeetDiverted(context, "journal: a record sent on from the journal beside the settings file is told, with why",
                         beside, "denied", fallback);
        });
        ExpectShowingEnded(checks, "journal fallback", fellBack);
        const std::string moved = ReadAll(fallback);
        checks.expect(BegunThenCommitted(moved) && moved.find("\"statements\":[]") != std::string::npos,
                      "journal: the run's begun record and its outcome's go to the local application data when the "
                      "settings folder cannot take it",
                      moved.substr(0, 400));

        // Neither place can take it: the run stands, and the user is told where the journal was tried and why.
        fs::remove(fallback, ignored);
        fs::create_directory(fallback, ignored);
        const auto warned = RunEqualCategories(context, "journal nowhere", [&] {
            MeetWarning(context, "journal: no place takes the record, a warning with each place's reason follows the outcome",
                        {{beside, {"CreateFileW: "}}, {fallback, {"CreateFileW: "}}}, "journal-not-recorded");
        });
        ExpectShowingEnded(checks, "journal nowhere", warned);

        // Beside the settings file again, but another writer holds its lock and never lets go.
        fs::remove(beside, ignored);
        fs::rename(beside.wstring() + L".kept", beside, ignored);
        const std::string besideBefore = ReadAll(beside);
        {
            const HeldLock stale(beside);
            checks.expect(stale.held(), "journal: another writer holds the journal's lock");
            ULONGLONG given = 0;
            const auto locked = RunEqualCategories(context, "journal locked", [&] {
                const ULONGLONG answered = GetTickCount64();
                MeetWarning(context, "journal: a lock never given up costs the record, not the dialog",
                            {{beside, {"LockFileEx: ", "εγκαταλείφθηκε"}}, {fallback, {"CreateFileW: "}}},
                            "journal-locked");
                given = GetTickCount64() - answered;
            });
            ExpectShowingEnded(checks, "journal locked", locked);
            std::printf("# journal: the warning came %llu ms after the outcome was answered\n", given);
        }
        checks.expect(ReadAll(beside) == besideBefore, "journal: the locked journal is left as it was");

        // [JOURNAL] Path of the site file beside the DLL: the site's one journal, read when the run is
        // recorded, before the settings folder.
        const fs::path siteFile = fs::path(context.dllFolder) / L"QorERPSwitchTAXCategory.site.ini";
        const fs::path site = fs::path(context.dllFolder) / L"site journal" / kJournalName;
        fs::create_directory(site.parent_path(), ignored);
        fs::remove(site, ignored);
        const std::string sitePath = win32::WideToCodePage(site.wstring(), CP_ACP);
        const std::string siteFilePath = win32::WideToCodePage(siteFile.wstring(), CP_ACP);
        WritePrivateProfileStringA("JOURNAL", "Path", sitePath.c_str(), siteFilePath.c_str());
        RunPlantedJournalPath(context, "journal path", site);
        checks.expect(ReadAll(beside) == besideBefore,
                      "journal: [JOURNAL] Path of the site file takes the record before the settings folder");
        fs::remove(siteFile, ignored);
        fs::remove(site, ignored);
        fs::remove(site.parent_path(), ignored);
    } catch (const std::exception& e) {
        checks.expect(false, "journal scenario", e.what());
    }
    fs::remove(fallback, ignored);
    if (fs::exists(beside.wstring() + L".kept")) {
        fs::remove(beside, ignored);
        fs::rename(beside.wstring() + L".kept", beside, ignored);
    }
}

}  // namespace qor::e2e
