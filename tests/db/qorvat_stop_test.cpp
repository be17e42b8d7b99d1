// qorvat stopped in the middle of a run, as Ctrl+C or a service manager
// stops it: another session holds a row that the run needs, the run waits
// for it with its earlier statements done, and the signal comes then. The
// run rolls back, its record says it was interrupted, and the exit code
// says by what.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>

#include "child_process.h"
#include "qorvat_process_support.h"
#include "standin/host_unit_of_work.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using namespace std::chrono_literals;

struct StopCase {
    const char* name;
    int signal;
    int exitCode;
    const char* word;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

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
    ChildProcess qorvat(QORVAT_PATH, {QORVAT_PATH, "run", "switch", "--connect", ConfigFor(kDatabase).connection,
                                      "--log", log});
    const auto waiting = [&] {
        return Column(*Connect(), "select count(*) from information_schema.processlist "
                                  "where info like 'update DocHdPur set TaxCat = 10%'")
                   .at(0) == "1";
    };
    ASSERT_TRUE(WaitUntil(waiting, 20s, 50ms)) << "the run never reached the held row";

    qorvat.Signal(stop.signal);
    // The statement that waits is cancelled: the run ends well before the server would give up waiting.
    const std::optional<int> status = qorvat.Wait(10s);
    held.reset();
    ASSERT_TRUE(status.has_value()) << "qorvat still runs after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal itself: " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), stop.exitCode);

    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
    const auto records = JournalRecords(log);
    ASSERT_EQ(records.size(), 1u) << ReadWholeFile(log);
    EXPECT_EQ(records[0]["outcome"].text(), "interrupted");
    EXPECT_TRUE(records[0]["status"].isNull());
    EXPECT_NE(records[0]["detail"].text().find(stop.word), std::string::npos) << records[0]["detail"].text();
    EXPECT_NE(records[0]["detail"].text().find("rolled back"), std::string::npos) << records[0]["detail"].text();
    const auto& statements = records[0]["statements"].array();
    ASSERT_EQ(statements.size(), 15u);
    EXPECT_EQ(statements.back()["sql"].text(), "update DocHdPur set TaxCat = 10 where TaxCat = 0");
    for (std::size_t i = 0; i + 1 < statements.size(); ++i) EXPECT_EQ(statements[i]["status"].number(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, QorvatStopped,
                         ::testing::Values(StopCase{"CtrlC", SIGINT, 130, "SIGINT"},
                                           StopCase{"Terminated", SIGTERM, 143, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::dbtest
