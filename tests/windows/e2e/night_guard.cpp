/*
 * Brackets a run of the DLL with two calls of the companion program: the constructor takes a
 * snapshot, Check compares afterwards. Both must use the same files and journal, so these are
 * fixed at construction. Build the guard before the run and call Check after it; if no snapshot
 * was taken, Check does nothing.
 */
#include "e2e/night_guard.h"

#include "driver/companion_process.h"
#include "host_adapters/wide_text.h"

namespace qor::e2e {

using win32::driver::CheckRun;
using win32::driver::NightFilesAt;
using win32::driver::Quoted;
using win32::driver::RecordsIn;
using win32::driver::TailOf;
using win32::driver::TakeSnapshot;

NightGuard::NightGuard(Context& context, std::string database, std::string name)
    : context_(context),
      database_(std::move(database)),
      name_(std::move(name)),
      files_(NightFilesAt(context_.artifacts + L"\\" + win32::Utf8ToWide(name_))) {
    if (context_.companion.empty()) return;
    // Counted before the run adds its record: with 4 records in the journal, the run to check is
    // number 5.
    run_ = RecordsIn(context_.JournalPath()) + 1;
    const int code = TakeSnapshot(context_.companion, ConnectWords(), files_, context_.JournalPath());
    taken_ = code == 0;
    context_.checks.expect(taken_, name_ + ": qorvat snapshot of " + database_ + " before the run",
                           "exit " + std::to_string(code) + ": " + TailOf(files_.snapshotLog));
}

std::wstring NightGuard::ConnectWords() const {
    return L"--connect " + Quoted(win32::Utf8ToWide(context_.ConnectionString(database_)));
}

void NightGuard::Check() {
    // Covers both an absent companion and a failed snapshot, which has already been reported.
    if (!taken_) return;
    const int code = CheckRun(context_.companion, ConnectWords(), files_, run_, context_.JournalPath());
    context_.checks.expect(code == 0, name_ + ": qorvat check of run " + std::to_string(run_) + " on " + database_ +
                                          " holds against the same server",
                           "exit " + std::to_string(code) + ": " + TailOf(files_.checkLog));
}

}  // namespace qor::e2e
