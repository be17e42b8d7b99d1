// The books as found set beside the books as the run must have left them:
// any difference is named by table, category and key, the rows written
// since are shown apart, and the rates are compared category by category.
#include <gtest/gtest.h>

#include "qorvat_safety_fixture.h"
#include "safety/check/comparison.h"

namespace qor::qorvat::safety {
namespace {

using namespace fixture;

// The books exactly as the transfer leaves them, copies under new keys.
Snapshot AsTheRunLeftThem(const Snapshot& before, const ExpectedState& expected) {
    // Copying before keeps the fields not assigned here as they were in the snapshot, so the
    // comparison meets no difference but those a test puts in.
    Snapshot found = before;
    found.tables = expected.tables;
    found.rateRows = expected.rateRows;
    found.postingRows = expected.postingRows;
    // One counter serves both tables, in the order of expected.added. With three rate copies and
    // then two posting copies, the rates get 100 to 102 and the postings 103 and 104, and the
    // cases below name copies by these keys.
    int next = 100;
    for (const AddedRow& copy : expected.added) {
        const Key key = std::to_string(next++);
        FullRow row = copy.copied;
        row["AA"] = key;
        // The two tables name their category column differently, so the copy's new category has to
        // go under the right name.
        const bool rates = copy.table == "InvVat";
        row[rates ? "TaxCat" : "TaxCategory"] = CategoryText(copy.category);
        (rates ? found.rateRows : found.postingRows)[key] = row;
        // A copy stands twice in a snapshot, as a full row and as a key with its category. Both
        // must be written, or the two would disagree about which rows exist.
        found.Table(copy.table)->rows.Set(key, copy.category);
    }
    return found;
}

// The order of the members matters: expected is computed from before, and found from both, as they
// are initialised in the order declared. Tests spoil found alone, so the two sides it is held
// against stay intact.
struct Fixture {
    Snapshot before = Books();
    ExpectedState expected = ExpectedAfter(before, NormalTransfer());
    Snapshot found = AsTheRunLeftThem(before, expected);
    Comparison Run() const { return Compare(before, expected, found); }
};

// Flattens the differences to one line each, so that a test can compare the whole list at once. A
// missing copy has no key to show and gets a dash, as in "InvVat - 7->NULL VATCtgr 0, VATVal 24
// (copy of 1)".
std::vector<std::string> Differences(const Comparison& c) {
    std::vector<std::string> out;
    for (const TableComparison& t : c.tables)
        for (const RowDifference& d : t.differences)
            out.push_back(t.table + " " + (d.key.empty() ? "-" : d.key) + " " + CategoryText(d.expected) + "->" +
                          CategoryText(d.found) + (d.detail.empty() ? "" : " " + d.detail) +
                          (d.source.empty() ? "" : " (copy of " + d.source + ")"));
    return out;
}

TEST(SafetyCompare, TheBooksAsTheRunLeftThemHold) {
    const Fixture f;
    const Comparison c = f.Run();
    EXPECT_TRUE(c.Holds()) << ::testing::PrintToString(Differences(c));
    // The copies stand under keys the expected state does not know, so they have to be recognised
    // by their contents.
    EXPECT_EQ(c.Table("InvVat")->added.size(), 3u);
    EXPECT_EQ(c.Table("APMdlAcs")->added.size(), 2u);
    // Per category: the rows that must have it and those that do.
    const auto& counts = c.Table("DocHdSal")->counts;
    // Fatal on failure, because the lines below index up to counts[3].
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].category, 0);
    EXPECT_EQ(counts[0].expected, 1);
    EXPECT_EQ(counts[0].found, 1);
    EXPECT_EQ(counts[3].category, 7);
    EXPECT_EQ(counts[3].expected, 1);
}

TEST(SafetyCompare, EveryKindOfWrongStateIsNamedByTableCategoryAndKey) {
    struct Case {
        const char* name;
        // Changes the found books in place, after the expected state has been worked out.
        std::function<void(Snapshot&)> spoil;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases{
        {"a document put back under the category in use",
         [](Snapshot& s) { s.Table("DocHdSal")->rows.Set("100", 0); },
         {"DocHdSal 100 7->0"}},
        {"a history row left behind",
         [](Snapshot& s) { s.Table("HistDocHdSal")->rows.Set("1", 3); },
         {"HistDocHdSal 1 7->3"}},
        {"a rate changed by hand",
         [](Snapshot& s) { s.rateRows["1"]["VATVal"] = "24.5"; },
         {"InvVat 1 0->0 VATVal: 25 → 24.5"}},
        {"a copied rate changed by hand",
         [](Snapshot& s) { s.rateRows["100"]["VATVal"] = "23"; },
         {"InvVat - 7->NULL VATCtgr 0, VATVal 24 (copy of 1)"}},
        {"a posting-model copy missing",
         [](Snapshot& s) {
             // The copy goes from the full rows and from the key list alike, so that it is missing
             // altogether and not half there.
             s.postingRows.erase("104");
             s.Table("APMdlAcs")->rows.Erase("104");
         },
         {"APMdlAcs - 7->NULL AccModelID 3, AccTypeAA 1, AccountCode 70.00.24, PostModelID 11 (copy of 3)"}},
        {"a row of the snapshot gone",
         [](Snapshot& s) { s.Table("Client")->rows.Erase("2"); },
         {"Client 2 1->NULL"}},
        {"a customer moved though the transfer leaves customers",
         [](Snapshot& s) { s.Table("Client")->rows.Set("1", 7); },
         {"Client 1 0->7"}},
        {"an item changed", [](Snapshot& s) { s.Table("material")->rows.Set("14", 1); }, {"material 14 2->1"}},
        {"a posting row's account changed",
         [](Snapshot& s) { s.postingRows["2"]["AccountCode"] = "54.00.99"; },
         {"APMdlAcs 2 1->1 AccountCode: 54.00.17 → 54.00.99"}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one spoiled row from showing up in the next.
        Fixture f;
        c.spoil(f.found);
        const Comparison comparison = f.Run();
        EXPECT_FALSE(comparison.Holds()) << c.name;
        // The whole list is compared, so a second difference reported for the same change fails
        // too. A copy altered from 24 to 23 counts once, as the missing copy of row 1.
        EXPECT_EQ(Differences(comparison), c.named) << c.name;
    }
}

TEST(SafetyCompare, ARateChangedByHandShowsInTheRatesOfItsCategory) {
    Fixture f;
    // The transfer leaves row 4 in category 1 at 17, so before and expected agree and the found
    // rate alone stands out: 17 17 16.
    f.found.rateRows["4"]["VATVal"] = "16";
    const Comparison c = f.Run();
    std::vector<std::string> differing;
    for (const RateLine& line : c.rates)
        if (line.differs)
            differing.push_back(CategoryText(line.category) + "/" + CategoryText(line.vatCategory) + " " +
                                NumberText(*line.before) + " " + NumberText(*line.expected) + " " +
                                NumberText(*line.found));
    // A single entry also proves that the rates of the other categories are not marked as
    // differing.
    EXPECT_EQ(differing, (std::vector<std::string>{"1/0 17 17 16"}));
    // Written with two decimals by the server, a rate is the same rate.
    Fixture g;
    g.found.rateRows["1"]["VATVal"] = "25.00";
    EXPECT_TRUE(g.Run().Holds());
}

// At a site whose rates have three decimals, a rate changed by a thousandth
// differs, and its line shows the server's text; the run's bound rate at
// the column's scale is the same rate.
TEST(SafetyCompare, ARateIsComparedAtTheScaleOfItsColumn) {
    Fixture f;
    f.found.rateScale = 3;
    f.found.rateRows["1"]["VATVal"] = "25.000";
    EXPECT_TRUE(f.Run().Holds());
    // Overwrites the value of the first run, so the same fixture now differs in this one rate, 25
    // against 25.004.
    f.found.rateRows["1"]["VATVal"] = "25.004";
    const Comparison c = f.Run();
    EXPECT_FALSE(c.Holds());
    std::vector<std::string> differing;
    for (const RateLine& line : c.rates)
        if (line.differs)
            differing.push_back(CategoryText(line.category) + "/" + CategoryText(line.vatCategory) + " " +
                                line.expectedText.value_or("-") + " " + line.foundText.value_or("-"));
    EXPECT_EQ(differing, (std::vector<std::string>{"0/0 25 25.004"}));
}

TEST(SafetyCompare, RowsWrittenSinceAreShownApartAndAreNoError) {
    Fixture f;
    f.found.Table("DocHdSal")->rows.Set("104", 0);  // a new invoice under the category in use
    f.found.Table("HistDocHdSal")->rows.Set("6", 0);
    // The new rate stands under category 7, where the copies went, and must still be listed as
    // later instead of being taken for one of them.
    f.found.rateRows["200"] = RateRow("200", 3, "0", 7);
    f.found.Table("InvVat")->rows.Set("200", 7);
    const Comparison c = f.Run();
    EXPECT_TRUE(c.Holds()) << ::testing::PrintToString(Differences(c));
    ASSERT_EQ(c.Table("DocHdSal")->later.size(), 1u);
    EXPECT_EQ(c.Table("DocHdSal")->later[0].key, "104");
    EXPECT_EQ(c.Table("InvVat")->later.size(), 1u);
    EXPECT_EQ(c.Table("InvVat")->later[0].key, "200");
    // Rows written since are counted apart from the found ones, here the new invoice 104 under
    // category 0, the first entry.
    EXPECT_EQ(c.Table("DocHdSal")->counts[0].later, 1);
}

TEST(SafetyCompare, BooksReadByAnotherKeyCannotBeComparedRowByRow) {
    Fixture f;
    // Changed on the found side alone, so the same key text could mean different rows in the two
    // books. That is reported as a problem of the table, not as row differences.
    f.found.Table("Client")->keyColumn = "Code";
    const Comparison c = f.Run();
    EXPECT_FALSE(c.Holds());
    ASSERT_EQ(c.problems.size(), 1u);
    // Looks for the table's name and leaves the rest of the wording free.
    EXPECT_NE(c.problems[0].find("Client"), std::string::npos);
}

}  // namespace
}  // namespace qor::qorvat::safety
