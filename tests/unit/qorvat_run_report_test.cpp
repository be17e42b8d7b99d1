// What qorvat plan and run print when they end: the counts read right for
// one and for many, and an offline plan says it ran nothing rather than
// that it rolled back.
#include <gtest/gtest.h>

#include <sstream>

#include "base/shown_number.h"
#include "procedure/execution.h"

namespace qor::qorvat {
namespace {

std::string Report(const Execution& e) {
    std::ostringstream out;
    WriteReport(out, e);
    return out.str();
}

TEST(QorvatRunReport, CountsTakeTheirNounForOneAndForMany) {
    const struct {
        std::vector<int64_t> rows;  // of the statements on one table
        const char* line;
    } cases[] = {
        {{1}, "  InvVat: 1 statement, 1 row\n"},
        {{0}, "  InvVat: 1 statement, 0 rows\n"},
        {{2, 3}, "  InvVat: 2 statements, 5 rows\n"},
        {{1, 0}, "  InvVat: 2 statements, 1 row\n"},
        {{-1}, "  InvVat: 1 statement, - rows\n"},
    };
    for (const auto& c : cases) {
        Execution e;
        e.mode = Mode::Run;
        e.ending = Ending::Committed;
        for (const int64_t rows : c.rows) {
            StatementEntry s;
            s.sql = "update InvVat set VATVal = 24 where TaxCat = 0";
            s.rows = rows;
            e.journal.Add(s);
        }
        const std::string report = Report(e);
        EXPECT_NE(report.find("rows per table:\n" + std::string(c.line)), std::string::npos) << c.line << "\n" << report;
    }
    EXPECT_EQ(Counted(1, "table", "tables"), "1 table");
    EXPECT_EQ(Counted(0, "table", "tables"), "0 tables");
    EXPECT_EQ(Counted(21, "table", "tables"), "21 tables");
}

// A plan against a database rolls back what it ran; one offline ran nothing anywhere.
TEST(QorvatRunReport, AnOfflinePlanIsNotSaidToRollBack) {
    const struct {
        bool offline;
        Ending ending;
        const char* outcome;
    } cases[] = {
        {true, Ending::Planned, "outcome: not run (offline plan: no database was touched)\n"},
        {false, Ending::Planned, "outcome: rolled back (plan: nothing was changed)\n"},
        {true, Ending::Refused, "outcome: refused (nothing was run)\n"},
    };
    for (const auto& c : cases) {
        Execution e;
        e.offline = c.offline;
        e.ending = c.ending;
        const std::string report = Report(e);
        EXPECT_NE(report.find(c.outcome), std::string::npos) << c.outcome << "\n" << report;
        if (c.offline) {
            EXPECT_EQ(report.find("rolled back"), std::string::npos) << report;
        }
    }
}

}  // namespace
}  // namespace qor::qorvat
