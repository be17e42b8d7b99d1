// The process that runs a procedure dies in its middle, with its unit of
// work open and rows already changed: once the server has noticed the lost
// connection and rolled its transaction back, every table is as it was.
// The run is the child program interrupted_run; it either stops for good
// right after a named statement or waits on a row lock that the test holds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <optional>

#include "child_process.h"
#include "standin/host_unit_of_work.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct KillCase {
    std::string name;
    std::string procedure;   // "transfer" (both regimes) or "switch" (the restore preset)
    std::string pauseAfter;  // the statement after which the run stops; empty: it waits on lockedRow
    std::string lockedRow;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const KillCase kKillCases[] = {
    {"AfterTheFirstCopyOfRates", "transfer", "insert into InvVat(", ""},
    {"AfterTheNormalRegime", "transfer", "update DocHdPur set TaxCat = 10", ""},
    {"InTheReducedRegime", "transfer", "update DocHdSal tbl set tbl.TaxCat=11", ""},
    {"InTheMiddleOfTheRestore", "switch", "update DocHdSal set TaxCat = 0 where TaxCat = 5", ""},
    {"WhileWaitingOnALockedPurchaseDocument", "transfer", "", "select AA from DocHdPur where AA = 1 for update"},
};

// InnoDB refreshes what information_schema.innodb_trx shows only when it was
// last read more than 0.1 s ago: a faster poll would read the same old rows
// for ever.
constexpr milliseconds kTransactionPoll{250};

std::string TransactionsOf(standin::StandinSession& session, const std::string& connectionId,
                           const std::string& condition = "1 = 1") {
    return Column(session, "select count(*) from information_schema.innodb_trx where trx_mysql_thread_id = " +
                               connectionId + " and " + condition)
        .at(0);
}

class KilledRun : public FreshDatabase, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledRun, TheServerRollsBackWhatTheDeadRunLeftOpen) {
    const KillCase& kill = GetParam();
    const auto before = CaptureHostTables(*Connect());

    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> held;
    if (!kill.lockedRow.empty()) {
        held.emplace(*holder);
        ASSERT_EQ(Rows(*holder, kill.lockedRow).size(), 1u);
    }

    std::vector<std::string> arguments{QOR_INTERRUPTED_RUN, ConfigFor(kDatabase).connection, kill.procedure};
    if (!kill.pauseAfter.empty()) arguments.push_back(kill.pauseAfter);
    ChildProcess child(QOR_INTERRUPTED_RUN, arguments);

    const auto hello = child.ReadLine(seconds(30));
    ASSERT_TRUE(hello && hello->rfind("connection ", 0) == 0) << hello.value_or("(no output)");
    const std::string connectionId = hello->substr(std::string("connection ").size());

    if (!kill.pauseAfter.empty()) {
        const auto paused = child.ReadLine(seconds(30));
        ASSERT_TRUE(paused && paused->rfind("paused after " + kill.pauseAfter, 0) == 0)
            << paused.value_or("(no output)");
    } else {
        ASSERT_TRUE(WaitUntil([&] { return TransactionsOf(*session, connectionId, "trx_state = 'LOCK WAIT'") == "1"; },
                              seconds(30), kTransactionPoll))
            << "the run never came to wait on the locked row";
    }
    // The run is in the middle: its transaction is open and has changed rows.
    // The view may still show the state of an earlier read, so this waits for
    // the rows the child has already reported rather than reading once.
    ASSERT_TRUE(WaitUntil([&] { return TransactionsOf(*session, connectionId, "trx_rows_modified > 0") == "1"; },
                          seconds(30), kTransactionPoll))
        << "the run's open transaction never showed the rows it changed";

    const int status = child.Kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
    // Let a server thread that still waits on the lock go on, find its client gone, and end.
    held.reset();
    ASSERT_TRUE(WaitUntil([&] { return TransactionsOf(*session, connectionId) == "0"; }, seconds(30),
                          kTransactionPoll))
        << "the server kept the dead run's transaction";

    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
}

INSTANTIATE_TEST_SUITE_P(ProcessKilled, KilledRun, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
