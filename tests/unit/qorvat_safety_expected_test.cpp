// The state a run must leave, worked out from the snapshot and the run's
// record: each procedure on small books, with the cases where the naive
// reading goes wrong (history rows of another category than their document,
// two regimes in one run, a switch whose rows land on the code moved next,
// the members of a selected group).
#include <gtest/gtest.h>

#include "items/item_statements.h"
#include "qorvat_safety_fixture.h"
#include "safety/check/checked_run.h"
#include "safety/check/expected_state.h"

namespace qor::qorvat::safety {
namespace {

using namespace fixture;

Category After(const ExpectedState& state, const char* table, const char* key) {
    return state.Table(table)->rows.At(key);
}

std::map<std::string, Category> Changed(const Snapshot& before, const ExpectedState& after) {
    std::map<std::string, Category> changed;
    for (const TableRows& table : before.tables)
        table.rows.ForEachKey([&](std::size_t at, const Key& key) {
            if (after.Table(table.table)->rows.At(key) != table.rows.CategoryAt(at))
                changed[table.table + ":" + key] = after.Table(table.table)->rows.At(key);
        });
    return changed;
}

journal::RunRecord TransferRecord(bool normalRan, bool reducedRan) {
    journal::RunRecord r = Record("NewVATApply");
    r.categories = {Role("normalInUse", 0), Role("normalOldRatesTo", 7), Role("reducedInUse", 1),
                    Role("reducedOldRatesTo", 8)};
    r.rates = {{"normal", {25, 14, 0}}, {"reduced", {18, 0, 5}}};
    if (normalRan) r.statements.push_back(RatesCopy(0, 7));
    if (reducedRan) r.statements.push_back(RatesCopy(1, 8));
    return r;
}

TEST(SafetyExpectedTransfer, MovesDocumentsWithTheirHistoryWhateverTheHistoryRowsCategory) {
    const Snapshot before = Books();
    const ExpectedState after = ExpectedAfter(before, Claim(TransferRecord(true, false)));
    const std::map<std::string, Category> expected{
        // History row 1 carries category 3, but its document 100 moves: so does it.
        {"HistDocHdSal:1", 7}, {"HistDocHdSal:3", 7}, {"DocHdSal:100", 7},
        {"InvPrC:1", 7},       {"DocHdPur:1", 7}};
    EXPECT_EQ(Changed(before, after), expected);
    // Document 101 does not meet the condition: it and its history stay.
    EXPECT_EQ(After(after, "HistDocHdSal", "2"), 0);
    // Customers and suppliers keep the category, which now has the new rates.
    EXPECT_EQ(After(after, "Client", "1"), 0);
}

TEST(SafetyExpectedTransfer, CopiesTheOldRatesAndPostingRowsAndWritesTheNewRates) {
    const ExpectedState after = ExpectedAfter(Books(), Claim(TransferRecord(true, false)));
    std::vector<std::string> copies;
    for (const AddedRow& copy : after.added) {
        std::string text = copy.table + " " + CategoryText(copy.category) + " from " + copy.source + ":";
        for (const auto& [column, cell] : copy.copied) text += " " + column + "=" + cell.value_or("NULL");
        copies.push_back(text);
    }
    // The copies carry the rates as they were, before the new ones were written.
    EXPECT_EQ(copies, (std::vector<std::string>{
                          "InvVat 7 from 1: VATCtgr=0 VATVal=24",
                          "InvVat 7 from 2: VATCtgr=1 VATVal=13",
                          "InvVat 7 from 3: VATCtgr=2 VATVal=6",
                          "APMdlAcs 7 from 1: AccModelID=3 AccTypeAA=1 AccountCode=54.00.24 PostModelID=10",
                          "APMdlAcs 7 from 3: AccModelID=3 AccTypeAA=1 AccountCode=70.00.24 PostModelID=11",
                      }));
    const RateTable rates = RatesOf(after.rateRows, after.added);
    // A rate of 0 is no new rate: the super-reduced rate keeps 6.
    EXPECT_EQ(rates.at(0), (std::map<Category, double>{{0, 25}, {1, 14}, {2, 6}}));
    EXPECT_EQ(rates.at(7), (std::map<Category, double>{{0, 24}, {1, 13}, {2, 6}}));
    EXPECT_EQ(rates.at(1), (std::map<Category, double>{{0, 17}, {1, 9}, {2, 4}}));
    EXPECT_EQ(after.addedInto, (std::map<std::string, std::set<int32_t>>{{"APMdlAcs", {7}}, {"InvVat", {7}}}));
}

TEST(SafetyExpectedTransfer, BothRegimesInOneRunAndOnlyTheRegimesWhoseStatementsRan) {
    const Snapshot before = Books();
    const ExpectedState both = ExpectedAfter(before, Claim(TransferRecord(true, true)));
    EXPECT_EQ(After(both, "DocHdSal", "102"), 8);
    EXPECT_EQ(After(both, "HistDocHdSal", "4"), 8);
    EXPECT_EQ(After(both, "InvPrC", "2"), 8);
    EXPECT_EQ(After(both, "DocHdSal", "100"), 7);
    const RateTable rates = RatesOf(both.rateRows, both.added);
    EXPECT_EQ(rates.at(1), (std::map<Category, double>{{0, 18}, {1, 9}, {2, 5}}));
    EXPECT_EQ(rates.at(8), (std::map<Category, double>{{0, 17}, {1, 9}, {2, 4}}));

    // The record names both regimes, but only the reduced one's statements ran.
    const ExpectedState reducedOnly = ExpectedAfter(before, Claim(TransferRecord(false, true)));
    EXPECT_EQ(After(reducedOnly, "DocHdSal", "100"), 0);
    EXPECT_EQ(After(reducedOnly, "DocHdSal", "102"), 8);
    EXPECT_EQ(RatesOf(reducedOnly.rateRows, reducedOnly.added).count(7), 0u);

    const ExpectedState none = ExpectedAfter(before, Claim(TransferRecord(false, false)));
    EXPECT_TRUE(Changed(before, none).empty());
    EXPECT_TRUE(none.added.empty());
}

TEST(SafetyExpectedTransfer, ARegimeThatReadsTheOtherRegimesCopiesTakesThemAlong) {
    // Normal 0 -> 7, then reduced with 7 in use -> 8: the second copies the
    // first one's copies, and gives them its rates.
    journal::RunRecord r = Record("run transfer");
    r.categories = {Role("normalInUse", 0), Role("normalOldRatesTo", 7), Role("reducedInUse", 7),
                    Role("reducedOldRatesTo", 8)};
    r.rates = {{"normal", {25, 0, 0}}, {"reduced", {30, 0, 0}}};
    r.statements = {RatesCopy(0, 7), RatesCopy(7, 8)};
    const ExpectedState after = ExpectedAfter(Books(), Claim(r));
    const RateTable rates = RatesOf(after.rateRows, after.added);
    EXPECT_EQ(rates.at(0).at(0), 25);
    EXPECT_EQ(rates.at(7).at(0), 30);
    EXPECT_EQ(rates.at(8).at(0), 24);
    // Document 100 went to 7 with the normal regime, then on to 8.
    EXPECT_EQ(After(after, "DocHdSal", "100"), 8);
    EXPECT_EQ(After(after, "HistDocHdSal", "1"), 8);
}

TEST(SafetyExpectedTransfer, ACopyOfTheRatesThatFitsNoRegimeIsNotAClaimToTrust) {
    journal::RunRecord r = TransferRecord(false, false);
    r.statements = {RatesCopy(0, 9)};
    EXPECT_THROW(Claim(r), ClaimError);
}

struct SwitchCase {
    const char* name;
    int newCat, toNewCat, oldCat, toOldCat;
    std::map<std::string, Category> changed;
};

class SafetyExpectedSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SafetyExpectedSwitch, MovesTheRowsOfTheTwoCategoriesInEveryTable) {
    const SwitchCase& c = GetParam();
    journal::RunRecord r = Record("run switch");
    r.categories = {Role("newRates", c.newCat), Role("newRatesTo", c.toNewCat), Role("inUse", c.oldCat),
                    Role("oldRatesTo", c.toOldCat)};
    if (c.newCat != c.oldCat) r.statements = {Ran("update InvVat set TaxCat = ...")};
    const Snapshot before = Books();
    EXPECT_EQ(Changed(before, ExpectedAfter(before, Claim(r))), c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafetyExpectedSwitch,
    ::testing::Values(
        // The restore with the dialog's presets, on every table alike.
        SwitchCase{"restore", 5, 0, 0, 10,
                   {{"InvVat:1", 10}, {"InvVat:2", 10}, {"InvVat:3", 10}, {"InvVat:7", 0}, {"Client:1", 10},
                    {"Client:3", 0}, {"Supplier:1", 10}, {"Supplier:2", 0}, {"HistDocHdSal:2", 10},
                    {"HistDocHdSal:3", 10}, {"HistDocHdSal:5", 0}, {"InvPrC:1", 10}, {"InvPrC:3", 0},
                    {"DocHdSal:100", 10}, {"DocHdSal:101", 10}, {"DocHdSal:103", 0}, {"APMdlAcs:1", 10},
                    {"APMdlAcs:3", 10}, {"DocHdPur:1", 10}, {"DocHdPur:3", 0}}},
        // The rows of 0 go to 5 first, then every row of 5 to 0: the rows of 0
        // end where they began, and those of 5 with them.
        SwitchCase{"ontoTheNextCode", 5, 0, 0, 5,
                   {{"InvVat:7", 0}, {"Client:3", 0}, {"Supplier:2", 0}, {"HistDocHdSal:5", 0}, {"InvPrC:3", 0},
                    {"DocHdSal:103", 0}, {"DocHdPur:3", 0}}},
        // A category switched onto itself runs nothing.
        SwitchCase{"same", 0, 0, 0, 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafetyExpectedSwitch, TheRestoreDialogsRecordHandsTheCodeInUseToTheNewRates) {
    journal::RunRecord r = Record("ERPDoActions");
    r.categories = {Role("newRates", 5), Role("inUse", 0), Role("oldRatesTo", 10)};
    r.statements = {Ran("update InvVat set TaxCat = 10 where TaxCat = 0")};
    const ExpectedState after = ExpectedAfter(Books(), Claim(r));
    EXPECT_EQ(After(after, "Client", "3"), 0);
    EXPECT_EQ(After(after, "Client", "1"), 10);
    // The rate rows carry their new category in full too.
    EXPECT_EQ(CellOf(after.rateRows.at("7"), "TaxCat"), Cell("0"));
}

journal::RunRecord ItemRecord(const char* keys, std::optional<int> current, int chosen) {
    journal::RunRecord r = Record(current ? "UpdateVATCateg" : "run items");
    if (current) r.categories.push_back(Role("current", *current));
    r.categories.push_back(Role("new", chosen));
    r.keys = keys;
    r.statements = {Ran("update material set vatctgr = ...")};
    return r;
}

TEST(SafetyExpectedItems, ByKeysAndByGroup) {
    const Snapshot before = Books();
    // 15 is no group head: its "member" 16 stays.
    EXPECT_EQ(Changed(before, ExpectedAfter(before, Claim(ItemRecord("15", 1, 3)))),
              (std::map<std::string, Category>{{"material:15", 3}}));
    // 12 heads a group: its members of the same category go with it, 14 of
    // another category stays.
    EXPECT_EQ(Changed(before, ExpectedAfter(before, Claim(ItemRecord("12", 1, 3)))),
              (std::map<std::string, Category>{{"material:12", 3}, {"material:13", 3}, {"material:17", 3}}));
    // qorvat's record has no current category: the selected items' own, as read before.
    EXPECT_EQ(Changed(before, ExpectedAfter(before, Claim(ItemRecord(" 012 , 15", std::nullopt, 0)))),
              (std::map<std::string, Category>{
                  {"material:12", 0}, {"material:13", 0}, {"material:15", 0}, {"material:17", 0}}));
}

TEST(SafetyExpectedItems, AKeyStatementNeedsItsKeysReadFromTheDatabase) {
    const Snapshot before = Books();
    const RunClaim claim = Claim(ItemRecord("select aa from material where aa>13", 1, 2));
    EXPECT_THROW(ExpectedAfter(before, claim), ClaimError);
    const ExpectedState after = ExpectedAfter(before, claim, KeySet{"15", "16", "17"});
    EXPECT_EQ(Changed(before, after),
              (std::map<std::string, Category>{{"material:15", 2}, {"material:16", 2}, {"material:17", 2}}));
    EXPECT_FALSE(after.notes.empty());
}

// Two item changes after one snapshot: the second took the items of the
// category the first gave them. Checked alone against the snapshot, it moves
// nothing, since no item of the snapshot meets what its statement requires.
TEST(SafetyExpectedItems, AnItemMovesOnlyIfItMeetsWhatItsStatementRequired) {
    const Snapshot before = Books();
    journal::RunRecord second = ItemRecord("15", std::nullopt, 3);
    second.statements = {Ran("update material set vatctgr =3 where vatctgr=2 and aa in (select aa from material where "
                             "aa in (15) union select material.aa from material inner join material mg on "
                             "mg.aa=material.grguideaa where mg.aa in (15 ) and mg.GrGuide=1)")};
    const ExpectedState after = ExpectedAfter(before, Claim(second));
    EXPECT_EQ(Changed(before, after), (std::map<std::string, Category>{}));
    ASSERT_EQ(after.moves.size(), 1u);
    EXPECT_EQ(after.moves[0].matched, 0);
    // The same statement from the category the item had moves it.
    second.statements[0].sql.replace(second.statements[0].sql.find("vatctgr=2"), 9, "vatctgr=1");
    EXPECT_EQ(Changed(before, ExpectedAfter(before, Claim(second))),
              (std::map<std::string, Category>{{"material:15", 3}}));
}

// No server runs a key statement again on the snapshot's rows: its items
// are those the rows show moved from the old category to the new, and the
// check holds at best bar that choice. Every other rule still applies.
TEST(SafetyExpectedItems, AStatementsItemsAreThoseThatMovedFromTheOldCategoryToTheNew) {
    const Snapshot before = Books();
    struct Case {
        const char* name;
        std::optional<int> current;  // none: qorvat's record, which names no current category
        std::map<Key, Category> moved;
        KeySet chosen;
        bool holdsBar;
    };
    const Case cases[] = {
        {"loose items", 1, {{"15", 3}, {"16", 3}}, {"15", "16"}, true},
        {"a head with its members", 1, {{"12", 3}, {"13", 3}, {"17", 3}}, {"12", "13", "17"}, true},
        {"without the record's category", std::nullopt, {{"15", 3}}, {"15"}, true},
        // A member of a moved head left behind in the old category.
        {"a member left behind", 1, {{"12", 3}, {"13", 3}}, {"12", "13"}, false},
        // An item of another category than the record's is no item of the statement.
        {"from another category", 1, {{"15", 3}, {"14", 3}}, {"15"}, false},
        // Items of two categories cannot share the one the change requires;
        // the key statement's own condition names it here.
        {"from two categories", std::nullopt, {{"15", 3}, {"14", 3}}, {"15"}, false},
        // Moved elsewhere than the new category: no item of the statement.
        {"elsewhere", 1, {{"15", 3}, {"16", 2}}, {"15"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = "select aa from material where vatctgr = 1";
        journal::RunRecord record = ItemRecord(keys.c_str(), c.current, 3);
        // The statement as the item change sends it; a record that names no
        // current category has none in its statement either.
        const std::string chosenBy = items::KeyStatement(keys);
        record.statements = {Ran(c.current ? items::UpdateStatement(3, static_cast<int16_t>(*c.current), chosenBy)
                                           : "update material set vatctgr =3 where aa in (" + chosenBy + ")")};
        const RunClaim claim = Claim(record);
        Snapshot found = before;
        for (const auto& [key, category] : c.moved) found.Table("material")->rows.Set(key, category);
        EXPECT_EQ(StatementItems(before, claim, found), c.chosen);
        const CheckedRun check = CheckAgainstBooksRead(before, claim, found);
        EXPECT_EQ(check.statementItems, c.chosen);
        EXPECT_EQ(check.HoldsBarStatementItems(), c.holdsBar);
        EXPECT_FALSE(check.Holds()) << "a statement's choice is never proven";
    }
    // A list of keys is proven in full.
    Snapshot found = before;
    found.Table("material")->rows.Set("15", 3);
    journal::RunRecord byKeys = ItemRecord("15", 1, 3);
    byKeys.statements = {Ran(items::UpdateStatement(3, 1, items::KeyStatement("15")))};
    const CheckedRun listed = CheckAgainstBooksRead(before, Claim(byKeys), found);
    EXPECT_TRUE(listed.Holds());
    EXPECT_FALSE(listed.HoldsBarStatementItems());
}

// qorvat's run records the keys its statement took, read under a lock: the
// check proves them in full, and a hand move among the same categories is a
// difference, never one of the statement's items.
TEST(SafetyExpectedItems, AStatementsRecordedKeysAreProvenInFull) {
    const Snapshot before = Books();
    const std::string keys = "select aa from material where vatctgr = 1";
    const struct {
        const char* name;
        std::vector<std::string> recorded;
        std::map<Key, Category> moved;
        bool holds;
    } cases[] = {
        {"as recorded", {"15", "16"}, {{"15", 3}, {"16", 3}}, true},
        {"another item moved in by hand", {"15", "16"}, {{"15", 3}, {"16", 3}, {"14", 3}}, false},
        {"a recorded item moved back by hand", {"15", "16"}, {{"15", 3}}, false},
        {"none taken, one moved by hand", {}, {{"15", 3}}, false},
        {"none taken", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal::RunRecord record = ItemRecord(keys.c_str(), 1, 3);
        record.statements = {Ran(items::UpdateStatement(3, 1, items::KeyStatement(keys)))};
        record.statements[0].keys = c.recorded;
        record.statements[0].rows = static_cast<int64_t>(c.recorded.size());
        const RunClaim claim = Claim(record);
        EXPECT_FALSE(ChoseItemsByStatement(claim));
        Snapshot found = before;
        for (const auto& [key, category] : c.moved) found.Table("material")->rows.Set(key, category);
        const CheckedRun check = CheckAgainstBooksRead(before, claim, found);
        EXPECT_EQ(check.statementItems, std::nullopt);
        EXPECT_EQ(check.Holds(), c.holds);
        EXPECT_FALSE(check.HoldsBarStatementItems());
    }
}

TEST(SafetyExpectedKeys, KeysOfAListOnlyWholeNumbers) {
    EXPECT_EQ(KeysOfList("12, 15 ,-3"), (KeySet{"-3", "12", "15"}));
    EXPECT_EQ(KeysOfList("12,,15"), std::nullopt);
    EXPECT_EQ(KeysOfList("12;15"), std::nullopt);
    EXPECT_EQ(KeysOfList("SELECT aa from material"), std::nullopt);
}

TEST(SafetyExpectedKeys, KeysOrderAsNumbersThenAsText) {
    KeySet keys{"10", "9", "-2", "b", "a", "100", "-10"};
    EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
              (std::vector<Key>{"-10", "-2", "9", "10", "100", "a", "b"}));
}

}  // namespace
}  // namespace qor::qorvat::safety
