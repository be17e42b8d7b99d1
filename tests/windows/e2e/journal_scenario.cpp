// Where the add-in keeps its journal: beside the settings file after the
// runs of the other scenarios; in the user's local application data when
// that place cannot take it; and, when neither can, a warning after the
// outcome. A folder of the journal's name stands for a place that cannot
// be written: Wine, run as root, enforces no permission that would.
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/user_input.h"
#include "driver/window_search.h"
#include "e2e/box_expect.h"
#include "e2e/e2e_context.h"
#include "e2e/entry_calls.h"
#include "e2e/showing.h"
#include "host_adapters/wide_text.h"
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
        const auto fellBack = RunEqualCategories(context, "journal fallback", [] {});
        ExpectShowingEnded(checks, "journal fallback", fellBack);
        const std::string moved = ReadAll(fallback);
        checks.expect(Lines(moved) == 1 && moved.find("\"outcome\":\"committed\"") != std::string::npos &&
                          moved.find("\"statements\":[]") != std::string::npos,
                      "journal: the record goes to the local application data when the settings folder cannot take it",
                      moved.substr(0, 200));

        // Neither place can take it: the run stands, and the user is told where the journal was tried.
        fs::remove(fallback, ignored);
        fs::create_directory(fallback, ignored);
        const std::string warning =
            "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. Το αποτέλεσμά της δεν "
            "επηρεάζεται από αυτό.\r\nΔοκιμάστηκαν οι θέσεις:\r\n" +
            win32::WideToUtf8(beside.wstring()) + "\r\n" + win32::WideToUtf8(fallback.wstring());
        const auto warned = RunEqualCategories(context, "journal nowhere", [&] {
            MeetBox(context, "journal: no place takes the record, a warning follows the outcome",
                    {warning, kApplicationTitle, 1, MB_ICONEXCLAMATION}, IDOK, "journal-not-recorded");
        });
        ExpectShowingEnded(checks, "journal nowhere", warned);
    } catch (const std::exception& e) {
        checks.expect(false, "journal scenario", e.what());
    }
    fs::remove(fallback, ignored);
    fs::remove(beside, ignored);
    fs::rename(beside.wstring() + L".kept", beside, ignored);
}

}  // namespace qor::e2e
