// The undo under another session: it reads the books outside its unit of
// work, and a document that another session writes into the old-rates
// category meanwhile would be left there without its rates and accounts.
// The undo's lock of that category waits for the other session's insert;
// once it commits, the undo finds the document, names it and refuses, and
// nothing is changed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>

#include "standin/host_unit_of_work.h"
#include "stopped_by_signal.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

using namespace std::chrono_literals;

class UndoUnderAnotherSession : public UndoRig {};

TEST_F(UndoUnderAnotherSession, WaitsForADocumentWrittenIntoTheCategoryItEmptiesAndRefuses) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const auto afterRun = CaptureHostTables(*Connect());

    // Category 10 holds the copied rates of 0 and the documents the run moved there.
    auto writer = Connect();
    std::optional<standin::HostUnitOfWork> open(std::in_place, *writer);
    int32_t unused = 0;
    ASSERT_EQ(open->pLockedObj().ExecuteSql(
                  "insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, FlagTrans, CancelAct, "
                  "TaxCat, NetValue, VatValue) values (2001, 'ΤΠ-2001', '2026-12-25', 1, 2, 1, 0, 0, 10, 50.00, 12.00)",
                  Value::null(), unused),
              0)
        << writer->LastError();

    const auto qorvat = StartUndo("run", run);
    const auto waits = [this] { return RunsOnTheServer(*Connect(), "select count(*) from DocHdSal where TaxCat = 10"); };
    ASSERT_TRUE(WaitUntil(waits, 20s, 50ms)) << "the undo never waited for the other session's insert";
    open->End(0);
    open.reset();

    const std::optional<int> status = qorvat->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the undo still runs after the insert was committed";
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    std::string out;
    while (const auto line = qorvat->ReadLine(2s)) out += *line + "\n";
    const std::string reason = "DocHdSal, category 10, keys 2001: written into the category by another session";
    EXPECT_NE(out.find("refused: " + reason), std::string::npos) << out;
    EXPECT_NE(out.find("outcome: refused (nothing was changed)"), std::string::npos) << out;
    EXPECT_EQ(ReportedStatements(out), std::vector<PlannedStatement>{}) << "no statement was sent";
    const JsonValue last = Journal().back();
    EXPECT_EQ(last["outcome"].text(), "refused");
    EXPECT_NE(last["detail"].text().find(reason), std::string::npos) << last["detail"].text();

    // The books are as the run left them, the other session's document aside.
    EXPECT_EQ(Rows(*Connect(), "select TaxCat from DocHdSal where AA = 2001"), std::vector<std::string>{"10"});
    Sql("delete from DocHdSal where AA = 2001");
    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
}

}  // namespace
}  // namespace qor::dbtest
