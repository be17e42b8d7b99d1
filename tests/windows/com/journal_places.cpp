// The Windows tier's proof of who decides where the journal goes. Run from a
// folder of its own, where it stands for the DLL: the tier writes the site
// file beside it (QorERPSwitchTAXCategory.site.ini) with the Unix mode whose
// rights Wine derives, and a [JOURNAL] Path in the settings file beside it,
// which users may write and so must choose nothing.
//
//   journal_places taken TARGET    the site file's Path (TARGET) is the first place
//   journal_places refused WHY     the site file is passed over, its note saying WHY
//   journal_places long            the site file's Path filled the buffer: passed over
//   journal_places diverted SITE WHY
//                                  the site file's Path (SITE) is taken but fails
//                                  as WHY ("held", "refused"): a run's record lands
//                                  beside the settings file, names SITE and why,
//                                  and the run's warning says so after its outcome
//   journal_places unspelled       the site file stands in a folder whose name has
//                                  no spelling in the ANSI code page: it cannot be
//                                  read, and is passed over with a note that says so
//   journal_places owners          the judging of a site file's and a journal's
//                                  owner and rights, on descriptors made here
//
// Each also appends one record through the add-in's journal and finds it in
// the place that should have taken it, with the notes of what was passed
// over. One "ok - "/"not ok - " line per check; the exit code is the number failed.
#include <windows.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_adapters/wide_text.h"
#include "journal/file_journal.h"
#include "journal/record_format.h"
#include "journal/run_recorder.h"
#include "platform/module_path.h"
#include "platform/site_journal_place.h"
#include "platform/unique_handle.h"
#include "platform/win32_journal.h"
#include "support/check.h"

namespace {

namespace fs = std::filesystem;
using qor::win32::NewJournalRights;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(const fs::path& path) { return qor::journal::PathText(path); }

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class Boxes : public qor::ui::MessageBoxPort {
public:
    std::vector<std::string> shown;
    qor::ui::Answer Show(const qor::ui::Message& message) override {
        shown.push_back(message.text);
        return qor::ui::Answer::Ok;
    }
};

// A run recorded through the add-in's journal while the site journal fails:
// where its record lands, what the record says and what the run shows.
int Diverted(const fs::path& site, const std::string& why, const fs::path& beside) {
    qor::wintest::Checks checks;
    const std::string before = ReadAll(beside);
    qor::win32::Win32Journal journal(nullptr);
    Boxes boxes;
    {
        qor::journal::RunRecorder run(journal, boxes, "ERPDoActions", std::nullopt);
        run.messages().Show({"Η μετατροπή ολοκληρώθηκε επιτυχώς", std::nullopt, qor::ui::Buttons::Ok, qor::ui::Icon::None});
        run.Ended(0, 1, "");
        run.Write();
    }
    const std::string after = ReadAll(beside);
    const std::string added = after.size() > before.size() ? after.substr(before.size()) : std::string();
    const std::string named = qor::journal::JsonString(Text(site));
    checks.expect(Has(added, "\"procedure\":\"ERPDoActions\""), "the record lands beside the settings file", added.substr(0, 300));
    checks.expect(Has(added, "\"divertedFrom\":[{\"place\":" + named + ",\"why\":\"" + why + "\""),
                  "the record names the site journal and why it failed (" + why + ")", added.substr(0, 2000));
    checks.expect(boxes.shown.size() == 2 && boxes.shown[0] == "Η μετατροπή ολοκληρώθηκε επιτυχώς",
                  "the run's outcome is shown first, then one warning", std::to_string(boxes.shown.size()) + " boxes");
    const std::string warning = boxes.shown.empty() ? "" : boxes.shown.back();
    checks.expect(warning.rfind(qor::journal::kDivertedWarning, 0) == 0 && Has(warning, Text(site) + "\r\n    " + why) &&
                      Has(warning, std::string(qor::journal::kRecordedAt) + "\r\n" + Text(beside)),
                  "the warning names the site journal, why, and where the record went", warning);
    checks.expect(!Has(warning, qor::journal::kNotRecordedWarning), "and does not say the run went unrecorded");
    return checks.failed();
}


// The running user's SID as text, as an SDDL string names it.
std::wstring RunnerSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return L"";
    const qor::win32::UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* text = nullptr;
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return L"";
    const qor::win32::UniqueLocal<wchar_t> owned(text);
    return text;
}

std::vector<unsigned char> SidBytes(const std::wstring& text) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text.c_str(), &sid)) return {};
    const qor::win32::UniqueLocal<void> owned(sid);
    const auto* bytes = static_cast<unsigned char*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

// Who may set the journal's place and who may rewrite a shared journal,
// judged on descriptors as the files would carry them. The strict rule is
// the one Windows runs under; under the other, the elevated runner's own
// account counts too, which is what Wine's runs need.
int Owners() {
    qor::wintest::Checks checks;
    const std::wstring runner = RunnerSid();
    checks.expect(!runner.empty(), "the running user's SID is read");
    if (runner.empty()) return checks.failed();
    const std::wstring installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    const std::wstring domain = L"S-1-5-21-1004336348-1177238915-682003330-";
    const std::wstring siteRights = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)";
    const qor::win32::Administration strict;
    const qor::win32::Administration withRunner{SidBytes(runner)};
    const auto ownedBy = [](const std::wstring& sid) { return "its owner " + qor::win32::WideToUtf8(sid) + " may change"; };
    enum class Judge { Site, Journal };
    struct Case {
        const char* what;
        Judge judge;
        std::wstring sddl;
        std::string strictWhy;  // empty: accepted under the strict rule
        bool withRunner;        // accepted when the runner counts
    };
    const Case cases[] = {
        {"a site file SYSTEM owns", Judge::Site, L"O:SY" + siteRights, "", true},
        {"a site file the Administrators group owns", Judge::Site, L"O:BA" + siteRights, "", true},
        {"a site file TrustedInstaller owns", Judge::Site, L"O:" + installer + siteRights, "", true},
        {"a site file a domain's Domain Admins own", Judge::Site, L"O:" + domain + L"512" + siteRights, "", true},
        {"a site file a domain's Enterprise Admins own", Judge::Site, L"O:" + domain + L"519" + siteRights, "", true},
        {"a site file the elevated runner owns", Judge::Site, L"O:" + runner + siteRights, ownedBy(runner), true},
        {"a site file a standard user owns", Judge::Site, L"O:" + domain + L"1107" + siteRights, ownedBy(domain + L"1107"), false},
        {"a site file a domain's Domain Users own", Judge::Site, L"O:" + domain + L"513" + siteRights,
         ownedBy(domain + L"513"), false},
        {"a site file Users own", Judge::Site, L"O:BU" + siteRights, ownedBy(L"S-1-5-32-545"), false},
        {"a site file the runner's own account may write", Judge::Site, L"O:BA" + siteRights + L"(A;;FA;;;" + runner + L")",
         qor::win32::WideToUtf8(runner) + " may write it", true},
        {"a site file Users may write", Judge::Site, L"O:BA" + siteRights + L"(A;;FW;;;BU)", "S-1-5-32-545 may write it",
         false},
        {"a site file whose grant to Users is for what the folder makes", Judge::Site,
         L"O:BA" + siteRights + L"(A;OICIIO;FA;;;BU)", "", true},
        {"a site file without an access list", Judge::Site, L"O:BA", "no access list", false},
        {"a journal the elevated runner owns, with OWNER RIGHTS", Judge::Journal,
         L"O:" + runner + L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)(A;;0x12008D;;;OW)", "", true},
        {"a journal the elevated runner owns, without OWNER RIGHTS", Judge::Journal,
         L"O:" + runner + L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)", ownedBy(runner), true},
        {"a journal a standard user owns, without OWNER RIGHTS", Judge::Journal,
         L"O:" + domain + L"1107D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)", ownedBy(domain + L"1107"), false},
        {"a journal TrustedInstaller owns", Judge::Journal,
         L"O:" + installer + L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008D;;;BU)", "", true},
        {"a journal Users may rewrite", Judge::Journal, L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12019F;;;BU)",
         "S-1-5-32-545 may do more than read and append", false},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const bool made =
            ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
        const qor::win32::UniqueLocal<void> owned(descriptor);
        if (!made) {
            checks.expect(false, std::string(c.what) + ": the descriptor is made", qor::win32::WideToUtf8(c.sddl));
            continue;
        }
        const auto judged = [&](const qor::win32::Administration& administration) {
            return c.judge == Judge::Site ? qor::win32::OthersWhoMayWrite(descriptor, administration)
                                          : qor::win32::OthersWhoMayRewrite(descriptor, administration);
        };
        const std::string underStrict = judged(strict), underRunner = judged(withRunner);
        const std::string& expected = c.strictWhy;
        checks.expect(expected.empty() ? underStrict.empty() : Has(underStrict, expected),
                      std::string(c.what) + (expected.empty() ? ": trusted" : ": refused (" + expected + ")"),
                      underStrict.empty() ? "trusted" : underStrict);
        checks.expect(underRunner.empty() == c.withRunner,
                      std::string(c.what) + (c.withRunner ? ": trusted" : ": refused") +
                          " where the elevated runner counts as well",
                      underRunner.empty() ? "trusted" : underRunner);
    }
    return checks.failed();
}

// The site file in a folder whose name the ANSI code page cannot spell:
// the private-profile read cannot name it, and the record must say why the
// site-wide place was not taken rather than fall through without a word.
int Unspelled(const fs::path& folder, const fs::path& site, const fs::path& beside) {
    qor::wintest::Checks checks;
    const std::wstring name = folder.wstring();
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lossy);
    checks.expect(lossy != FALSE, "the folder's name has no spelling in the ANSI code page " + std::to_string(GetACP()),
                  Text(folder));
    checks.expect(fs::exists(site), "the site file is there", Text(site));
    const qor::win32::FoundPlaces found = qor::win32::FindJournalPlaces(nullptr);
    const std::string note = found.passedOver.empty() ? "no note" : found.passedOver[0];
    std::printf("# passed over: %s\n", note.c_str());
    checks.expect(found.passedOver.size() == 1 && note.rfind(Text(site) + ": [JOURNAL] Path not read: ", 0) == 0 &&
                      Has(note, "no spelling in the ANSI code page " + std::to_string(GetACP())),
                  "the site file is passed over with a note that says why", note);
    checks.expect(found.places.size() == 2 && found.places[0].file == beside,
                  "the places left are the journal beside the settings file and the fallback");
    std::error_code ignored;
    fs::remove(beside, ignored);
    qor::win32::Win32Journal journal(nullptr);
    const qor::journal::AppendResult result =
        journal.AppendRecord([](const qor::journal::PlaceNotes& notes) {
            std::string text = "{\"procedure\":\"unspelled\",\"passedOver\":[";
            for (std::size_t i = 0; i < notes.passedOver.size(); ++i)
                text += (i ? "," : "") + qor::journal::JsonString(notes.passedOver[i]);
            return text + "]}\r\n";
        });
    const std::string written = ReadAll(beside);
    checks.expect(result.written && Has(written, "\"procedure\":\"unspelled\"") &&
                      Has(written, qor::journal::JsonString(note)),
                  "the record lands beside the settings file and carries the note", written.substr(0, 600));
    return checks.failed();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    qor::wintest::Checks checks;
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const fs::path folder = qor::win32::ModuleFolder(nullptr);
    const fs::path beside = folder / qor::journal::kJournalFileName;
    const fs::path settings = folder / L"QorERPSwitchTAXCategory.ini";
    const fs::path site = folder / L"QorERPSwitchTAXCategory.site.ini";

    if (mode == L"diverted" && argc == 4) return Diverted(fs::path(argv[2]), qor::win32::WideToUtf8(argv[3]), beside);
    if (mode == L"owners") return Owners();
    if (mode == L"unspelled") return Unspelled(folder, site, beside);

    const qor::win32::FoundPlaces found = qor::win32::FindJournalPlaces(nullptr);
    std::string listed;
    for (const auto& place : found.places)
        listed += Text(place.file) + (place.rights == NewJournalRights::Package ? " (package) " : " (folder's) ");
    for (const std::string& note : found.passedOver) std::printf("# passed over: %s\n", note.c_str());
    std::printf("# places: %s\n", listed.c_str());

    const bool settingsNoted = !found.passedOver.empty() && found.passedOver.back().rfind(Text(settings) + ": [JOURNAL] Path=", 0) == 0;
    checks.expect(settingsNoted, "a [JOURNAL] Path in the settings file that users may write is passed over, and noted");
    const bool fallbackLast = found.places.size() >= 2 && found.places.back().rights == NewJournalRights::Inherited &&
                              found.places.back().file.parent_path().filename() == L"QorERPSwitchTAXCategory";
    checks.expect(fallbackLast, "the fallback comes last and keeps its folder's rights", listed);

    fs::path expected = beside;
    if (mode == L"taken" && argc == 3) {
        expected = fs::path(argv[2]);
        checks.expect(found.places.size() == 3 && found.places[0].file == expected &&
                          found.places[0].rights == NewJournalRights::Package,
                      "the site file's Path comes first, with the package's rights", listed);
        checks.expect(found.passedOver.size() == 1, "nothing of the site file is passed over");
    } else if ((mode == L"refused" || mode == L"long") && argc >= 2) {
        const std::string why = mode == L"long" ? "longer than 4094 characters" : qor::win32::WideToUtf8(argv[2]);
        const bool noted = found.passedOver.size() == 2 && found.passedOver[0].rfind(Text(site) + ": [JOURNAL] Path", 0) == 0 &&
                           Has(found.passedOver[0], why);
        checks.expect(noted, "the site file's Path is passed over, and noted with why (" + why + ")",
                      found.passedOver.empty() ? "no note" : found.passedOver[0]);
        // Never cut and used: the place list holds nothing but the fixed places.
        checks.expect(found.places.size() == 2, "no place is made of what the site file held", listed);
    } else {
        checks.expect(false, "usage: journal_places taken TARGET | refused WHY | long | diverted SITE WHY | unspelled | owners");
        return checks.failed();
    }
    bool pointed = false;
    for (const auto& place : found.places) pointed = pointed || place.file == folder / L"ignored.log";
    checks.expect(!pointed, "the settings file's Path is no place", listed);

    // The record goes where the places say, and says what was passed over.
    std::error_code ignored;
    fs::remove(expected, ignored);
    qor::win32::Win32Journal journal(nullptr);
    const qor::journal::AppendResult result =
        journal.Append("{\"procedure\":\"places\",\"passedOver\":" + std::to_string(journal.PassedOver().size()) + "}\r\n");
    checks.expect(result.written && result.places.size() == 1 && result.places[0] == Text(expected),
                  "the record goes to " + Text(expected), result.places.empty() ? "" : result.places[0]);
    checks.expect(Has(ReadAll(expected), "\"procedure\":\"places\""), "the record is in that file");
    checks.expect(!fs::exists(folder / L"ignored.log"), "nothing is written where the settings file pointed");
    return checks.failed();
}
