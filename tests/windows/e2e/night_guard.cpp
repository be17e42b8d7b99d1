#include "e2e/night_guard.h"

#include "driver/companion_process.h"
#include "host_adapters/wide_text.h"

namespace qor::e2e {

using win32::driver::Quoted;
using win32::driver::RecordsIn;
using win32::driver::RunCompanion;
using win32::driver::TailOf;

NightGuard::NightGuard(Context& context, std::string database, std::string name)
    : context_(context), database_(std::move(database)), name_(std::move(name)) {
    if (context_.companion.empty()) return;
    run_ = RecordsIn(context_.JournalPath()) + 1;
    snapshot_ = context_.artifacts + L"\\" + win32::Utf8ToWide(name_) + L"-before.json";
    const std::wstring log = context_.artifacts + L"\\" + win32::Utf8ToWide(name_) + L"-snapshot.txt";
    const std::wstring connection = Quoted(win32::Utf8ToWide(context_.ConnectionString(database_)));
    const int code =
        RunCompanion(context_.companion, L"snapshot --connect " + connection + L" --out " + Quoted(snapshot_), log);
    taken_ = code == 0;
    context_.checks.expect(taken_, name_ + ": qorvat snapshot of " + database_ + " before the run",
                           "exit " + std::to_string(code) + ": " + TailOf(log));
}

void NightGuard::Check() {
    if (!taken_) return;
    const std::wstring log = context_.artifacts + L"\\" + win32::Utf8ToWide(name_) + L"-check.txt";
    const std::wstring report = context_.artifacts + L"\\" + win32::Utf8ToWide(name_) + L"-check.html";
    const std::wstring connection = Quoted(win32::Utf8ToWide(context_.ConnectionString(database_)));
    const int code = RunCompanion(context_.companion,
                                  L"check --connect " + connection + L" --before " + Quoted(snapshot_) + L" --run " +
                                      std::to_wstring(run_) + L" --journal " + Quoted(context_.JournalPath()) +
                                      L" --out " + Quoted(report),
                                  log);
    context_.checks.expect(code == 0, name_ + ": qorvat check of run " + std::to_string(run_) + " on " + database_ +
                                          " holds against the same server",
                           "exit " + std::to_string(code) + ": " + TailOf(log));
}

}  // namespace qor::e2e
