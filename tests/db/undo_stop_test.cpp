// qorvat run undo stopped half-way, as Ctrl+C or a service manager stops
// it: another session holds a document that the undo puts back, the undo
// waits for it with its earlier statements done, and the signal comes then.
// The undo rolls back, the books are as the run left them, and its record
// says it was interrupted and by what.
#include <gtest/gtest.h>

#include <optional>

#include "child_process.h"
#include "standin/host_unit_of_work.h"
#include "stopped_by_signal.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

class UndoStopped : public UndoRig, public ::testing::WithParamInterface<StopCase> {};

TEST_P(UndoStopped, RollsBackRecordsTheInterruptionAndSaysSo) {
    const StopCase& stop = GetParam();
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const auto afterRun = CaptureHostTables(*Connect());
    // The run moved document 1001 to the new category; the undo's move back waits for it.
    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> held(std::in_place, *holder);
    ASSERT_EQ(Rows(*holder, "select AA from DocHdSal where AA = 1001 for update").size(), 1u);

    ChildProcess qorvat(QORVAT_PATH, {QORVAT_PATH, "run", "undo", "--yes", "--before", snapshotPath, "--run",
                                      std::to_string(run), "--journal", JournalPath(), "--config", config});
    ASSERT_NO_FATAL_FAILURE(StopWhileItWaits(qorvat, "update DocHdSal set TaxCat = ", stop,
                                             [this] { return Connect(); }, held));

    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
    const auto records = Journal();
    ASSERT_EQ(records.size(), 2u) << ReadWholeFile(JournalPath());
    const JsonValue& last = records.back();
    EXPECT_EQ(last["procedure"].text(), "run undo");
    EXPECT_EQ(last["inputs"]["undoes"]["run"].number(), run);
    ExpectInterruptedRecord(last, stop);
    const auto& statements = last["statements"].array();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements.back()["sql"].text().rfind("update DocHdSal set TaxCat = ", 0), 0u)
        << statements.back()["sql"].text();

    // Nothing of it was kept: the same undo, let through, takes the run back.
    EXPECT_EQ(Undo("run", run).exitCode, 0);
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

INSTANTIATE_TEST_SUITE_P(Signals, UndoStopped, ::testing::ValuesIn(kStopCases), StopCaseName);

}  // namespace
}  // namespace qor::dbtest
