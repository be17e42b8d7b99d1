// qorvat stopped in the middle of a run, as Ctrl+C or a service manager
// stops it: another session holds a row that the run needs, the run waits
// for it with its earlier statements done, and the signal comes then. The
// run rolls back, its record says it was interrupted, and the exit code
// says by what.
#include <gtest/gtest.h>

#include <optional>

#include "child_process.h"
#include "qorvat_process_support.h"
#include "standin/host_unit_of_work.h"
#include "stopped_by_signal.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

class QorvatStopped : public FreshDatabase, public ::testing::WithParamInterface<StopCase> {
protected:
    qor::testing::TempFolder folder;
};

TEST_P(QorvatStopped, RollsBackRecordsTheInterruptionAndSaysSo) {
    const StopCase& stop = GetParam();
    const auto before = CaptureHostTables(*Connect());
    // The restore switch reaches the purchase documents after fifteen statements.
    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> held(std::in_place, *holder);
    ASSERT_EQ(Rows(*holder, "select AA from DocHdPur where AA = 5 for update").size(), 1u);

    const std::string log = (folder.path() / "stopped.log").string();
    ChildProcess qorvat(QORVAT_PATH, {QORVAT_PATH, "run", "--yes", "switch", "--connect", ConfigFor(kDatabase).connection,
                                      "--log", log});
    ASSERT_NO_FATAL_FAILURE(StopWhileItWaits(qorvat, "update DocHdPur set TaxCat = 10", stop,
                                             [this] { return Connect(); }, held));

    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
    const auto records = JournalRecords(log);
    ASSERT_EQ(records.size(), 1u) << ReadWholeFile(log);
    ExpectInterruptedRecord(records[0], stop);
    const auto& statements = records[0]["statements"].array();
    ASSERT_EQ(statements.size(), 15u);
    EXPECT_EQ(statements.back()["sql"].text(), "update DocHdPur set TaxCat = 10 where TaxCat = 0");
    for (std::size_t i = 0; i + 1 < statements.size(); ++i) EXPECT_EQ(statements[i]["status"].number(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, QorvatStopped, ::testing::ValuesIn(kStopCases), StopCaseName);

}  // namespace
}  // namespace qor::dbtest
