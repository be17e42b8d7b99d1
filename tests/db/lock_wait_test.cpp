// Another user of the host holds a row lock that a run needs: the run waits
// no longer than its session's lock wait timeout, then fails with the
// driver's own code, names the waiting step, and leaves every table as it
// was, the work of the steps before the wait included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "engine/error_contexts.h"
#include "engine_runs.h"
#include "items/item_statements.h"
#include "qorvat_process_support.h"
#include "standin/host_unit_of_work.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

// ER_LOCK_WAIT_TIMEOUT.
constexpr int32_t kLockWaitTimeout = 1205;

enum class Run { NewRatesBothRegimes, RestoreSwitch, ItemChange };

struct LockCase {
    std::string name;
    Run run;
    std::string lockedRow;  // the other session's "select ... for update"
    std::string waitingSqlStart;
    std::string context;  // szErrorString of an engine run
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

const LockCase kLockCases[] = {
    {"NewRatesWaitOnAPurchaseDocument", Run::NewRatesBothRegimes, "select AA from DocHdPur where AA = 1 for update",
     "update DocHdPur set TaxCat = 10 where TaxCat = 0", engine::context::kDocHdPur},
    {"RestoreWaitsOnAPurchaseDocument", Run::RestoreSwitch, "select AA from DocHdPur where AA = 5 for update",
     "update DocHdPur set TaxCat = 10 where TaxCat = 0", engine::context::kDocHdPur},
    {"ItemChangeWaitsOnAnItem", Run::ItemChange, "select aa from material where aa = 101 for update",
     "update material set vatctgr =3", ""},
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LockWait : public FreshDatabase, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockWait, TheRunGivesUpAfterTheTimeoutAndRollsBack) {
    const LockCase& lock = GetParam();
    int32_t out = 0;
    ASSERT_EQ(session->ExecuteSql("SET SESSION innodb_lock_wait_timeout = 1", Value::null(), out), 0)
        << session->LastError();
    ASSERT_EQ(Column(*session, "select @@innodb_lock_wait_timeout from dual"), std::vector<std::string>{"1"});
    const auto before = CaptureHostTables(*Connect());

    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> held(std::in_place, *holder);
    ASSERT_EQ(Rows(*holder, lock.lockedRow).size(), 1u);

    std::vector<standin::StatementRecord> ran;
    session->SetStatementObserver([&](const standin::StatementRecord& r) { ran.push_back(r); });
    RunOutcome outcome;
    switch (lock.run) {
    case Run::NewRatesBothRegimes: outcome = RunTransfers(*session, {kNormal, kReduced}); break;
    case Run::RestoreSwitch: outcome = RunSwitch(*session, {5, 0, 0, 10}); break;
    case Run::ItemChange:
        outcome.status = session->ExecuteSql(items::UpdateStatement(3, 1, items::KeyStatement("1,101,102")),
                                             Value::null(), out);
        break;
    }
    session->SetStatementObserver(nullptr);
    held.reset();

    EXPECT_EQ(outcome.status, kLockWaitTimeout) << session->LastError();
    EXPECT_EQ(outcome.szErrorString, lock.context);
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back().sql.rfind(lock.waitingSqlStart, 0), 0u) << ran.back().sql;
    EXPECT_EQ(ran.back().status, kLockWaitTimeout);
    for (std::size_t i = 0; i + 1 < ran.size(); ++i) EXPECT_EQ(ran[i].status, 0) << ran[i].sql;
    EXPECT_FALSE(session->InUnitOfWork());

    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
}

INSTANTIATE_TEST_SUITE_P(OtherSessionHoldsARow, LockWait, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return info.param.name; });

// qorvat on a terminal while its statement waits for the row: the progress
// line goes on counting, says that the statement waits, and the run goes on
// once the row is let go.
TEST_F(FreshDatabase, QorvatsProgressLineCountsOnAndSaysTheStatementWaits) {
    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> held(std::in_place, *holder);
    ASSERT_EQ(Rows(*holder, "select AA from DocHdPur where AA = 5 for update").size(), 1u);
    const std::string log = (std::filesystem::temp_directory_path() / ("qor-wait-" + std::to_string(::getpid()) + ".log")).string();
    const ProcessResult run = RunQorvatOnTerminalWith(
        {"run", "--yes", "switch", "--connect", ConfigFor(kDatabase).connection, "--log", log},
        {{"waits for a lock (", [&held] { held.reset(); }, ""}});
    std::filesystem::remove(log);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("outcome: committed"), std::string::npos) << run.out;
    // Frames of the same statement, drawn while it waited, with the time gone on.
    const std::size_t wait = run.out.find("waits for a lock (");
    ASSERT_NE(wait, std::string::npos);
    const std::size_t frame = run.out.rfind("\rstatement ", wait);
    const std::string waiting = run.out.substr(frame + 1, run.out.find(',', frame) - frame - 1);
    EXPECT_GE(Occurrences(run.out, "\r" + waiting + ","), 3u) << run.out;
}

}  // namespace
}  // namespace qor::dbtest
