// The undo under another session: it reads the books outside its unit of
// work, and a document that another session writes into the old-rates
// category meanwhile would be left there without its rates and accounts.
// The undo's lock of that category waits for the other session's change;
// once it commits, the undo finds the row, names it and refuses, and
// nothing is changed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "qorvat_process_support.h"
#include "standin/host_unit_of_work.h"
#include "stopped_by_signal.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

using namespace std::chrono_literals;

// What the other session does in category 10, which holds the copied rates
// of 0 and the documents the run moved there, while the undo reads the books.
struct OtherSession {
    std::string name;
    std::string statement;
    // What the refusal names, and what gives the books back as the run left them.
    std::string reason;
    std::string mended;
    // The table whose locking read the undo waits on, and what the books
    // hold before the snapshot besides the demo's rows.
    std::string table = "DocHdSal";
    std::string setup = {};
};

void PrintTo(const OtherSession& c, std::ostream* os) { *os << c.name; }

class UndoUnderAnotherSession : public UndoRig, public ::testing::WithParamInterface<OtherSession> {};

TEST_P(UndoUnderAnotherSession, WaitsForItInTheCategoryItEmptiesAndRefuses) {
    const OtherSession& c = GetParam();
    if (!c.setup.empty()) Sql(c.setup);
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const auto afterRun = CaptureHostTables(*Connect());

    auto writer = Connect();
    std::optional<standin::HostUnitOfWork> open(std::in_place, *writer);
    int32_t unused = 0;
    ASSERT_EQ(open->pLockedObj().ExecuteSql(c.statement, Value::null(), unused), 0) << writer->LastError();

    const auto qorvat = StartUndo("run", run);
    const auto waits = [&] { return RunsOnTheServer(*Connect(), "select count(*) from " + c.table + " where TaxCat = 10"); };
    ASSERT_TRUE(WaitUntil(waits, 20s, 50ms)) << "the undo never waited for the other session";
    open->End(0);
    open.reset();

    const std::optional<int> status = qorvat->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the undo still runs after the other session committed";
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    std::string out;
    while (const auto line = qorvat->ReadLine(2s)) out += *line + "\n";
    EXPECT_NE(out.find("refused: " + c.reason), std::string::npos) << out;
    EXPECT_NE(out.find("outcome: refused (nothing was changed)"), std::string::npos) << out;
    EXPECT_EQ(ReportedStatements(out), std::vector<PlannedStatement>{}) << "no statement was sent";
    const JsonValue last = Journal().back();
    EXPECT_EQ(last["outcome"].text(), "refused");
    EXPECT_NE(last["detail"].text().find(c.reason), std::string::npos) << last["detail"].text();

    // The books are as the run left them, the other session's change aside.
    Sql(c.mended);
    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoUnderAnotherSession,
    ::testing::Values(
        // Left there, the document would have no rates once the copies are gone.
        OtherSession{"ADocumentWrittenIntoIt",
                     "insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, FlagTrans, CancelAct, "
                     "TaxCat, NetValue, VatValue) values (2001, 'ΤΠ-2001', '2026-12-25', 1, 2, 1, 0, 0, 10, 50.00, "
                     "12.00)",
                     "DocHdSal, category 10, keys 2001: written into the category by another session",
                     "delete from DocHdSal where AA = 2001"},
        // A document the run moved there, moved on by hand: not the undo's to put back.
        OtherSession{"ARunsDocumentMovedOutOfIt", "update DocHdSal set TaxCat = 0 where AA = 1001",
                     "DocHdSal, category 10, keys 1001: left the category while the undo read the books",
                     "update DocHdSal set TaxCat = 10 where AA = 1001"},
        // A key column of text: the row is named by its own text, '07' apart from the run's '7'.
        OtherSession{"ARowOfATextKeyWrittenIntoIt",
                     "insert into InvPrC (AA, ClientAA, PrepDate, TaxCat, Amount) values ('07', 1, '2026-12-25', 10, 5.00)",
                     "InvPrC, category 10, keys '07': written into the category by another session",
                     "delete from InvPrC where AA = '07'", "InvPrC",
                     "alter table InvPrC modify AA varchar(20) not null; update InvPrC set AA = '7' where AA = '1'"}),
    [](const auto& info) { return info.param.name; });

// Held past the server's lock wait timeout, the undo's locking read is a
// failed statement, as a run's update is: the progress line counts the
// wait, and the undo fails (exit 4) naming the table in Greek, rolls back
// and records it so.
TEST_F(UndoRig, AnUndoHeldPastTheLockTimeoutFailsAsARunsStatementDoes) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const auto afterRun = CaptureHostTables(*Connect());
    // New sessions, the undo's among them, wait three seconds, not fifty.
    Sql("set global innodb_lock_wait_timeout = 3");
    struct Restore {
        std::function<void()> back;
        ~Restore() { back(); }
    } restore{[this] { Sql("set global innodb_lock_wait_timeout = 50"); }};

    auto writer = Connect();
    std::optional<standin::HostUnitOfWork> open(std::in_place, *writer);
    int32_t unused = 0;
    ASSERT_EQ(open->pLockedObj().ExecuteSql("update DocHdSal set NetValue = NetValue where TaxCat = 10",
                                            Value::null(), unused),
              0)
        << writer->LastError();
    std::vector<std::string> words = UndoWords("run", run);
    words.push_back("--yes");
    const ProcessResult undo = RunQorvatOnTerminalWith(words, {{"waits for a lock (", {}, ""}});
    open->End(1);
    open.reset();

    EXPECT_EQ(undo.exitCode, 4) << undo.out;
    EXPECT_NE(undo.out.find("failed: Πρόβλημα στο κλείδωμα του πίνακα DocHdSal για τη φορολογική κατηγορία 10"),
              std::string::npos)
        << undo.out;
    EXPECT_NE(undo.out.find("outcome: rolled back (nothing was changed)"), std::string::npos) << undo.out;
    const JsonValue last = Journal().back();
    EXPECT_EQ(last["outcome"].text(), "rolled back");
    EXPECT_EQ(last["status"].number(), 4);
    EXPECT_NE(last["detail"].text().find("Πρόβλημα στο κλείδωμα του πίνακα DocHdSal"), std::string::npos)
        << last["detail"].text();
    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
}

}  // namespace
}  // namespace qor::dbtest
