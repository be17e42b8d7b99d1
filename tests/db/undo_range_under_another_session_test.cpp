// The undo names the rows it puts back in ranges of keys that may span rows
// of other categories. A row that another session moves into such a range's
// category while the undo runs is none of the run's: the statement then
// touches more rows than it names, and the undo rolls everything back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include "standin/host_unit_of_work.h"
#include "stopped_by_signal.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

using namespace std::chrono_literals;

class UndoRangeUnderAnotherSession : public UndoRig {};

TEST_F(UndoRangeUnderAnotherSession, ARowMovedIntoARangeMakesTheUndoRollBack) {
    // Documents the restore moves 5 -> 0, and between them one of a
    // category it leaves alone.
    Sql("update DocHdSal set TaxCat = 5 where AA in (1001, 1002, 1004)");
    Sql("update DocHdSal set TaxCat = 3 where AA = 1003");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::Restore);
    const auto afterRun = CaptureHostTables(*Connect());

    // The plan's first range of documents out of a category the undo does
    // not lock (it locks 10, which it empties of the rates the run moved
    // there), and a document of another category inside that range.
    const ProcessResult plan = Undo("plan", run);
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    const std::regex range(R"(update DocHdSal set TaxCat = \d+ where TaxCat = (\d+) and \(.*AA between (\d+) and (\d+))");
    std::smatch found;
    std::string from, first, last;
    for (const PlannedStatement& s : ReportedStatements(plan.out))
        if (std::regex_search(s.sql, found, range) && found[1] != "10") {
            from = found[1], first = found[2], last = found[3];
            break;
        }
    ASSERT_FALSE(first.empty()) << "no range of documents in the plan:\n" << plan.out;
    const std::vector<std::string> inside =
        Column(*Connect(), "select AA from DocHdSal where AA > " + first + " and AA < " + last + " and TaxCat <> " + from +
                               " order by AA");
    ASSERT_FALSE(inside.empty()) << "the range " << first << ".." << last << " spans no other row";
    const std::string stranger = inside.front();
    const std::string was = Column(*Connect(), "select TaxCat from DocHdSal where AA = " + stranger).at(0);

    auto writer = Connect();
    std::optional<standin::HostUnitOfWork> open(std::in_place, *writer);
    int32_t unused = 0;
    ASSERT_EQ(open->pLockedObj().ExecuteSql("update DocHdSal set TaxCat = " + from + " where AA = " + stranger,
                                            Value::null(), unused),
              0)
        << writer->LastError();

    const auto qorvat = StartUndo("run", run);
    // It waits on the other session's row in its statement, or already in
    // its lock of category 10 where the server reads every row to take it.
    const auto waits = [&] {
        return RunsOnTheServer(*Connect(), "update DocHdSal set TaxCat") ||
               RunsOnTheServer(*Connect(), "select count(*) from DocHdSal");
    };
    const bool waited = WaitUntil(waits, 20s, 50ms);
    ASSERT_TRUE(waited) << "the undo's statement never waited for the other session";
    open->End(0);
    open.reset();

    const std::optional<int> status = qorvat->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the undo still runs after the other session committed";
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_NE(WEXITSTATUS(*status), 0);
    std::string out;
    while (const auto line = qorvat->ReadLine(2s)) out += *line + "\n";
    EXPECT_NE(out.find("the rows changed after they were read"), std::string::npos) << out;
    EXPECT_EQ(Journal().back()["outcome"].text(), "rolled back") << out;

    // Nothing of the undo stayed: the books are as the run left them, the
    // other session's change aside.
    Sql("update DocHdSal set TaxCat = " + was + " where AA = " + stranger);
    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
}

}  // namespace
}  // namespace qor::dbtest
