/*
 * Wraps one run between a snapshot and a check made by a companion program. The journal's record
 * count, taken before the run, tells the check which record to examine. A failure at any stage is
 * logged through Check and stops the stages after it.
 */
#include "night_order.h"

#include <windows.h>

#include "driver/companion_process.h"
#include "host_adapters/wide_text.h"

namespace qor::demo {
namespace {

using win32::driver::Quoted;
using win32::driver::TailOf;

// The add-in's journal lies beside it; the add-in is loaded by the time the
// first run begins, since the refused user's call created it.
std::wstring AddinJournal() {
    // Finds the module only if it is already loaded; otherwise the empty result makes GuardedRun
    // fail its first check.
    const HMODULE dll = GetModuleHandleW(L"QorERPSwitchTAXCategory.dll");
    if (!dll) return L"";
    wchar_t path[MAX_PATH] = {};
    std::wstring folder(path, GetModuleFileNameW(dll, path, MAX_PATH));
    // Keeps the separator: "C:\app\x.dll" becomes "C:\app\".
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + L"QorERPSwitchTAXCategory.log";
}

}  // namespace

bool GuardedRun(Walkthrough& walk, const std::string& name, const std::function<bool(Walkthrough&)>& run) {
    if (walk.companion().empty()) return run(walk);
    const win32::driver::NightFiles files =
        win32::driver::NightFilesAt(walk.shots() + L"\\" + win32::Utf8ToWide(name));
    const std::wstring journal = AddinJournal();
    if (!walk.Check(!journal.empty(), name + ": the add-in's journal is found beside it")) return false;
    // Must be counted before the run adds its record: with 2 records present, this run is number
    // 3.
    const int number = win32::driver::RecordsIn(journal) + 1;
    const std::wstring database = L"--config " + Quoted(walk.companionConfig());

    const int taken = win32::driver::TakeSnapshot(walk.companion(), database, files, journal);
    if (!walk.Check(taken == 0, name + ": qorvat snapshot before the run (exit " + std::to_string(taken) + ") " +
                                    TailOf(files.snapshotLog, 200)))
        return false;
    // A run that failed is not checked.
    if (!run(walk)) return false;
    const int checked = win32::driver::CheckRun(walk.companion(), database, files, number, journal);
    return walk.Check(checked == 0, name + ": qorvat check of run " + std::to_string(number) + " holds (exit " +
                                        std::to_string(checked) + ")");
}

}  // namespace qor::demo
