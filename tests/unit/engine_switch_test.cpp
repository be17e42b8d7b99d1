/*
 * Checks the category switch by the SQL it sends through the locked object, the status it returns
 * and the context text it leaves in the error string. One table of names and contexts, kept in
 * execution order, supplies the expected statements and tells which context belongs to a failing
 * statement. The recording host plays the database: it can be told to return a status or to raise
 * at a given statement, counted from 0. Refused codes must leave its statement list empty.
 */
#include <gtest/gtest.h>

#include "engine/category_switch.h"
#include "engine/error_contexts.h"
#include "engine/statuses.h"
#include "support/recording_host.h"

namespace qor {
namespace {

using testing::RecordingHost;

// A table the switch updates, the column that holds the category there, and the context left when
// either of its two statements fails.
struct TableColumn {
    const char* table;
    const char* column;
    const char* context;
};

// The order is part of the test: statement n belongs to entry n / 2. Statements 12 and 13
// therefore fall on entry 6, APMdlAcs, whose column has a different name from the others.
const TableColumn kTables[] = {
    {"InvVat", "TaxCat", engine::context::kSwitchInvVat},
    {"Client", "TaxCat", engine::context::kSwitchClient},
    {"Supplier", "TaxCat", engine::context::kSwitchSupplier},
    {"HistDocHdSal", "TaxCat", engine::context::kHistDocHdSal},
    {"InvPrC", "TaxCat", engine::context::kInvoicePrepClient},
    {"DocHdSal", "TaxCat", engine::context::kDocHdSal},
    {"APMdlAcs", "TaxCategory", engine::context::kAPMdlAcs},
    {"DocHdPur", "TaxCat", engine::context::kDocHdPur},
};

TEST(ExecuteSwitch, RestorePresetRunsBothStatementsOfEveryTableInOrder) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteSwitch({5, 0, 0, 10}, *locked, error), 0);

    std::vector<std::string> expected;
    for (const auto& t : kTables) {
        const std::string table = t.table, column = t.column;
        // Category 0 must be emptied into 10 before 5 moves into 0. The other way round, the rows
        // just moved from 5 to 0 would be carried on to 10 as well.
        expected.push_back("update " + table + " set " + column + " = 10 where " + column + " = 0");
        expected.push_back("update " + table + " set " + column + " = 0 where " + column + " = 5");
    }
    EXPECT_EQ(host.sqlTexts(), expected);
    // The worked example's lines, to the letter.
    EXPECT_EQ(host.sqlTexts()[0], "update InvVat set TaxCat = 10 where TaxCat = 0");
    EXPECT_EQ(host.sqlTexts()[1], "update InvVat set TaxCat = 0 where TaxCat = 5");
    EXPECT_EQ(host.sqlTexts()[12], "update APMdlAcs set TaxCategory = 10 where TaxCategory = 0");
    EXPECT_EQ(host.sqlTexts()[13], "update APMdlAcs set TaxCategory = 0 where TaxCategory = 5");
    // Success does not clear the context, so the text of the last table remains. Callers have to
    // go by the status, not by whether the string is empty.
    EXPECT_EQ(error, engine::context::kDocHdPur);
    for (const auto& s : host.statements) {
        EXPECT_TRUE(s.parameters.isNull());
        EXPECT_EQ(s.via, "locked");
        EXPECT_EQ(s.outValueGiven, 0);
    }
}

TEST(ExecuteSwitch, EqualNewAndOldCategoryRunsNothingAndEndsOnTheLastContext) {
    RecordingHost host;
    auto locked = host.lockedObject();
    // A value left from before shows that the context is overwritten even though no statement
    // runs.
    std::string error = "stale";
    EXPECT_EQ(engine::ExecuteSwitch({3, 3, 3, 10}, *locked, error), 0);
    EXPECT_TRUE(host.statements.empty());
    EXPECT_EQ(error, engine::context::kDocHdPur);
}

// toOldCat equal to newCat is refused only when the two categories differ:
// with newCat equal to oldCat nothing moves, so nothing can merge.
TEST(ExecuteSwitch, SameNewAndOldCategoryIsNotRefusedForItsTarget) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    // newCat comes first, oldCat third and toOldCat last, here all 3. Were oldCat 0 instead,
    // toOldCat equal to newCat would be refused, as 5, 0, 0, 5 is below.
    EXPECT_EQ(engine::ExecuteSwitch({3, 0, 3, 3}, *locked, error), 0);
    EXPECT_TRUE(host.statements.empty());
    EXPECT_EQ(error, engine::context::kDocHdPur);
}

TEST(ExecuteSwitch, ToOldCatEqualToOldCatStillMovesTheNewCategory) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteSwitch({5, 0, 0, 0}, *locked, error), 0);
    // Eight tables with two statements each. The first of each pair sets 0 where there is 0 and is
    // sent nonetheless.
    ASSERT_EQ(host.statements.size(), 16u);
    EXPECT_EQ(host.sqlTexts()[0], "update InvVat set TaxCat = 0 where TaxCat = 0");
    EXPECT_EQ(host.sqlTexts()[1], "update InvVat set TaxCat = 0 where TaxCat = 5");
}

// A failure at statement n stops everything after it, and the context names
// the table of that statement.
class SwitchStopPoint : public ::testing::TestWithParam<std::size_t> {};

// The host's status comes back unchanged, and the failing statement is itself recorded. For
// failing = 5 that makes 6 statements, and 5 / 2 = 2 picks the Supplier context.
TEST_P(SwitchStopPoint, StopsAtTheFirstNonZeroStatus) {
    const std::size_t failing = GetParam();
    RecordingHost host;
    host.statusAt[failing] = -4711;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteSwitch({5, 0, 0, 10}, *locked, error), -4711);
    EXPECT_EQ(host.statements.size(), failing + 1);
    EXPECT_EQ(error, kTables[failing / 2].context);
}

// The end of Range is exclusive, so this covers statements 0 to 15.
INSTANTIATE_TEST_SUITE_P(EveryStatement, SwitchStopPoint, ::testing::Range<std::size_t>(0, 16));

struct RefusedSwitch {
    engine::SwitchCodes codes;
    const char* context;
};

class SwitchRefusal : public ::testing::TestWithParam<RefusedSwitch> {};

TEST_P(SwitchRefusal, RunsNothingAndSaysWhy) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteSwitch(GetParam().codes, *locked, error), engine::kStatusRefusedInput);
    EXPECT_TRUE(host.statements.empty());
    EXPECT_EQ(error, GetParam().context);
    EXPECT_EQ(error.front(), ' ');
    // The regime word is appended directly to this text when the message is built, so the closing
    // blank keeps the two words apart.
    EXPECT_EQ(error.back(), ' ');
}

// A code of -1 is refused in whichever of the four places it stands. With all four at -1, newCat
// equals oldCat, yet the run is refused rather than passed as nothing to do: the check for missing
// codes comes first.
INSTANTIATE_TEST_SUITE_P(
    MergingOrMissingCodes, SwitchRefusal,
    ::testing::Values(RefusedSwitch{{-1, 0, 0, 10}, engine::context::kRefusedNoCategory},
                      RefusedSwitch{{5, -1, 0, 10}, engine::context::kRefusedNoCategory},
                      RefusedSwitch{{5, 0, -1, 10}, engine::context::kRefusedNoCategory},
                      RefusedSwitch{{5, 0, 0, -1}, engine::context::kRefusedNoCategory},
                      RefusedSwitch{{-1, -1, -1, -1}, engine::context::kRefusedNoCategory},
                      RefusedSwitch{{5, 0, 0, 5}, engine::context::kRefusedSameCategory}));

// 32767 is the largest signed 16-bit value; it must appear as bare digits, without grouping.
TEST(ExecuteSwitch, CodesAreWrittenInPlainDecimal) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteSwitch({32767, 7, 7, 100}, *locked, error), 0);
    EXPECT_EQ(host.sqlTexts()[0], "update InvVat set TaxCat = 100 where TaxCat = 7");
    EXPECT_EQ(host.sqlTexts()[1], "update InvVat set TaxCat = 7 where TaxCat = 32767");
}

// Index 3 is the second statement for Client, and the raising statement is recorded too, hence
// four. The context is set before a table's statements run, so it already names Client when the
// exception passes through.
TEST(ExecuteSwitch, RaisedHostFailureReachesTheCaller) {
    RecordingHost host;
    host.throwAt = 3;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_THROW(engine::ExecuteSwitch({5, 0, 0, 10}, *locked, error), HostFailure);
    EXPECT_EQ(host.statements.size(), 4u);
    EXPECT_EQ(error, engine::context::kSwitchClient);
}

}  // namespace
}  // namespace qor
