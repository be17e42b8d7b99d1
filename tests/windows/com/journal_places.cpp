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
//
// Each also appends one record through the add-in's journal and finds it in
// the place that should have taken it, with the notes of what was passed
// over. One "ok - "/"not ok - " line per check; the exit code is the number failed.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_adapters/wide_text.h"
#include "journal/file_journal.h"
#include "journal/record_format.h"
#include "journal/run_recorder.h"
#include "platform/module_path.h"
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    qor::wintest::Checks checks;
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const fs::path folder = qor::win32::ModuleFolder(nullptr);
    const fs::path beside = folder / qor::journal::kJournalFileName;
    const fs::path settings = folder / L"QorERPSwitchTAXCategory.ini";
    const fs::path site = folder / L"QorERPSwitchTAXCategory.site.ini";

    if (mode == L"diverted" && argc == 4) return Diverted(fs::path(argv[2]), qor::win32::WideToUtf8(argv[3]), beside);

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
        const bool noted = found.passedOver.size() == 2 && found.passedOver[0].rfind(Text(site) + ": [JOURNAL] Path=", 0) == 0 &&
                           Has(found.passedOver[0], why);
        checks.expect(noted, "the site file's Path is passed over, and noted with why (" + why + ")",
                      found.passedOver.empty() ? "no note" : found.passedOver[0]);
        // Never cut and used: the place list holds nothing but the fixed places.
        checks.expect(found.places.size() == 2, "no place is made of what the site file held", listed);
    } else {
        checks.expect(false, "usage: journal_places taken TARGET | refused WHY | long | diverted SITE WHY");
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
