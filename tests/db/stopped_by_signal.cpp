/*
 * Stops a running qorvat by a signal while its statement is blocked on a row lock, and checks how
 * it ends. The wait is seen from outside, by polling the server's process list, and only then is
 * the signal sent. The caller keeps the blocking unit of work in an optional, which is emptied
 * here once the wait for the process is over. The journal record is checked separately, against
 * the same stop case.
 */
#include "stopped_by_signal.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "table_rows.h"

namespace qor::dbtest {

using namespace std::chrono_literals;

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The exit codes are 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is 15,
// giving 143.
const StopCase kStopCases[2] = {{"CtrlC", SIGINT, 130, "SIGINT"}, {"Terminated", SIGTERM, 143, "SIGTERM"}};

std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; }

bool RunsOnTheServer(standin::StandinSession& session, const std::string& statementStart) {
    // The text goes into a LIKE pattern as it is, so % and _ in it match as wildcards. This query
    // is in the process list too, but begins with "select count" and so does not count itself. Two
    // matching statements give false.
    return Column(session, "select count(*) from information_schema.processlist where info like '" + statementStart +
                               "%'")
               .at(0) == "1";
}

void StopWhileItWaits(ChildProcess& qorvat, const std::string& statementStart, const StopCase& stop,
                      const std::function<std::shared_ptr<standin::StandinSession>()>& connect,
                      std::optional<standin::HostUnitOfWork>& held) {
    const auto waiting = [&] { return RunsOnTheServer(*connect(), statementStart); };
    ASSERT_TRUE(WaitUntil(waiting, 20s, 50ms)) << "qorvat never reached the held row";

    qorvat.Signal(stop.signal);
    // The statement that waits is cancelled: qorvat ends well before the server would give up waiting.
    const std::optional<int> status = qorvat.Wait(10s);
    // Released only after the wait, or qorvat could get the row and finish normally; and before
    // the assertions, whose early return would leave the row held.
    held.reset();
    ASSERT_TRUE(status.has_value()) << "qorvat still runs after the signal";
    // A process killed by the signal has no exit code of its own, so this must hold before
    // WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal itself: " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), stop.exitCode);
}

void ExpectInterruptedRecord(const JsonValue& record, const StopCase& stop) {
    EXPECT_EQ(record["outcome"].text(), "interrupted");
    EXPECT_TRUE(record["status"].isNull());
    EXPECT_NE(record["detail"].text().find(stop.word), std::string::npos) << record["detail"].text();
    EXPECT_NE(record["detail"].text().find("rolled back"), std::string::npos) << record["detail"].text();
}

}  // namespace qor::dbtest
