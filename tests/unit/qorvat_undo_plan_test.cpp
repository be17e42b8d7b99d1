// The undo's plan from a snapshot and the rows as they are now: which rows
// go back and in which order, which are removed, which stay, and when the
// undo refuses because it could not be exact.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <tuple>

#include "safety/read/server_forms.h"

#include "undo/key_condition.h"
#include "undo/undo_plan.h"

namespace qor::qorvat::undo {
namespace {

std::vector<std::string> Sql(const UndoPlan& plan) {
    std::vector<std::string> out;
    for (const UndoStatement& s : plan.statements) out.push_back(s.sql);
    return out;
}

CategoryRows Rows(const std::string& table, KeyedCategories before, KeyedCategories now,
                  bool document = true, const std::string& column = "TaxCat") {
    return {table, table == "material" ? "aa" : "AA", column, std::move(before), std::move(now), document, {}};
}

TEST(UndoKeys, ConsecutiveKeysBecomeRangesAndLongListsSplit) {
    const std::vector<KeyCondition> one = KeyConditions("AA", {1, 2, 4, 5, 6, 7, 9, 11, 12});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "(AA in (1,2,9,11,12) or AA between 4 and 7)");
    EXPECT_EQ(one[0].keys, 9u);
    EXPECT_EQ(KeyConditions("AA", {-3})[0].text, "(AA = -3)");

    std::set<int64_t> scattered;
    for (int64_t k = 0; k < 25; ++k) scattered.insert(k * 10);
    const std::vector<KeyCondition> split = KeyConditions("AA", scattered, 10);
    ASSERT_EQ(split.size(), 3u);
    std::size_t total = 0;
    for (const KeyCondition& c : split) total += c.keys;
    EXPECT_EQ(total, 25u);
    EXPECT_EQ(split[2].text, "(AA in (200,210,220,230,240))");
    // The largest keys end a range without running past it.
    EXPECT_EQ(KeyConditions("AA", {INT64_MAX - 2, INT64_MAX - 1, INT64_MAX})[0].text,
              "(AA between 9223372036854775805 and 9223372036854775807)");
}

// The documents a transfer moved lie among others of other categories: a
// range may span those, never a row of the category it takes its rows from
// that is not to move, nor the keys another move takes from that category.
TEST(UndoKeys, ARangeSpansOtherCategoriesButNoRowOfItsOwnThatStays) {
    const std::vector<int64_t> inCategory{2, 5, 9, 12, 20, 21, 30, 31, 40};
    const std::vector<KeyCondition> spanned = KeyConditions("AA", {2, 5, 9, 12, 21, 30, 31, 40}, inCategory);
    ASSERT_EQ(spanned.size(), 1u);
    // 20 stays in the category: the ranges stop on each side of it.
    EXPECT_EQ(spanned[0].text, "(AA between 2 and 12 or AA between 21 and 40)");
    EXPECT_EQ(spanned[0].keys, 8u);
    // Two keys are no shorter as a range; a key the category does not hold is never spanned to.
    EXPECT_EQ(KeyConditions("AA", {2, 5}, inCategory)[0].text, "(AA in (2,5))");
    EXPECT_EQ(KeyConditions("AA", {2, 5, 6, 9}, inCategory)[0].text, "(AA in (2,5,6,9))");
}

TEST(UndoPlan, DocumentsAmongOthersGoBackInRangesThatLeaveTheOthersAlone) {
    UndoInputs in;
    // 1..9 moved 0 -> 10 and 1 -> 11 by turns; 6 was written under 10 after the run.
    in.tables.push_back(Rows("DocHdSal", {{1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}, {7, 0}, {8, 1}, {9, 0}},
                             {{1, 10}, {2, 11}, {3, 10}, {4, 11}, {5, 10}, {6, 10}, {7, 10}, {8, 11}, {9, 10}}));
    const UndoPlan plan = PlanUndo(in);
    ASSERT_EQ(plan.refusals, std::vector<std::string>{});
    EXPECT_EQ(Sql(plan), (std::vector<std::string>{
                             "update DocHdSal set TaxCat = 0 where TaxCat = 10 and (AA in (7,9) or AA between 1 and 5)",
                             "update DocHdSal set TaxCat = 1 where TaxCat = 11 and (AA between 2 and 8)",
                         }));
    EXPECT_EQ(plan.statements[0].rows, 5);
    EXPECT_EQ(plan.statements[1].rows, 3);
    EXPECT_EQ(plan.later.at("DocHdSal"), std::set<int64_t>{6});
}

TEST(UndoKeys, OnlyWholeNumbersAndPlainNamesReachAStatement) {
    EXPECT_EQ(KeyOf("-12"), -12);
    for (const char* bad : {"", "1 ", "1e3", "7;drop table x", "0x10", "99999999999999999999"})
        EXPECT_THROW(KeyOf(bad), NotAKey) << bad;
    EXPECT_EQ(CheckedName("Doc_Hd2"), "Doc_Hd2");
    for (const char* bad : {"", "2AA", "AA;", "A A", "AA--"}) EXPECT_THROW(CheckedName(bad), NotAKey) << bad;
}

// A key column of text: the rows are named by their texts bound to the
// statement, never written into it, and '07', '7' and a hostile text stay
// keys of their own. MariaDB holds each to its bytes with the list again.
TEST(UndoKeys, TextKeysAreBoundAsTheyAreInEachServersForm) {
    const KeyNames names(std::set<std::string>{"7", "07", "x') or ('1'='1", "\xce\x91-1"});
    std::set<int64_t> all;
    for (const std::string text : {"7", "07", "x') or ('1'='1", "\xce\x91-1"}) all.insert(*names.NumberOf(text));
    EXPECT_EQ(all.size(), 4u) << "'07' and '7' are two keys";
    EXPECT_EQ(names.NumberOf("7.0"), std::nullopt);
    EXPECT_EQ(names.NumberOf(" 7"), std::nullopt);

    struct Case {
        safety::ServerKind kind;
        const char* text;
        int repeats;
    };
    const Case cases[] = {
        {safety::ServerKind::MariaDB, "(AA in (?,?,?,?) and binary AA in (?,?,?,?))", 2},
        {safety::ServerKind::SqlServer, "(AA in (?,?,?,?))", 1},
        {safety::ServerKind::Oracle, "(AA in (?,?,?,?))", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<KeyCondition> conditions = KeyConditions("AA", all, names, c.kind);
        ASSERT_EQ(conditions.size(), 1u);
        EXPECT_EQ(conditions[0].text, c.text);
        EXPECT_EQ(conditions[0].keys, 4u);
        EXPECT_EQ(conditions[0].repeats, c.repeats);
        // In byte order, each as the server gave it.
        EXPECT_EQ(conditions[0].parameters,
                  (std::vector<std::string>{"07", "7", "x') or ('1'='1", "\xce\x91-1"}));
    }
    // A column of decimals is compared as the server holds its values: '7.5' is its 7.50.
    const KeyNames decimals(std::set<std::string>{"7.5", "12"}, false);
    EXPECT_EQ(KeyConditions("AA", {0, 1}, decimals, safety::ServerKind::MariaDB)[0].text, "(AA in (?,?))");
    // Long lists split, and every key is named once.
    const std::vector<KeyCondition> split = KeyConditions("AA", all, names, safety::ServerKind::Oracle, 3);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1].text, "(AA in (?))");
    EXPECT_EQ(split[0].keys + split[1].keys, 4u);
    EXPECT_EQ(ShownKeys(all, names, 2), "'07', '7' ... (4 keys)");
}

TEST(UndoPlan, RowsOfATextKeyGoBackByTheirTextsAndAreShownQuoted) {
    const KeyNames names(std::set<std::string>{"07", "7", "O'B"});
    const int64_t k07 = *names.NumberOf("07"), k7 = *names.NumberOf("7"), quote = *names.NumberOf("O'B");
    UndoInputs in;
    CategoryRows clients = Rows("Client", {{k07, 0}, {k7, 1}}, {{k07, 10}, {k7, 1}, {quote, 0}});
    clients.names = names;
    in.tables.push_back(clients);
    const UndoPlan plan = PlanUndo(in);
    ASSERT_EQ(plan.refusals, std::vector<std::string>{});
    ASSERT_EQ(plan.statements.size(), 1u);
    EXPECT_EQ(plan.statements[0].sql,
              "update Client set TaxCat = 0 where TaxCat = 10 and (AA in (?) and binary AA in (?))");
    EXPECT_EQ(plan.statements[0].keys, std::vector<std::string>{"07"});
    EXPECT_EQ(plan.statements[0].keyRepeats, 2);
    EXPECT_EQ(plan.statements[0].rows, 1);
    EXPECT_EQ(ShownKeys(plan.later.at("Client"), plan.NamesOf("Client")), "'O''B'");

    // A refusal names the rows by their texts too.
    in.tables[0].now.erase(k7);
    const UndoPlan refused = PlanUndo(in);
    ASSERT_EQ(refused.refusals.size(), 1u);
    EXPECT_EQ(refused.refusals[0].rfind("Client, category 1, keys '7': in the snapshot but no longer", 0), 0u)
        << refused.refusals[0];
}

// The restore 5 -> 0, 0 -> 10: the rows that now hold 0 (from 5) leave it
// before the rows of 10 come back into it, since the rates' unique key holds
// one row per category and VAT category.
TEST(UndoPlan, ARestoreGoesBackInTheOrderThatFreesEachCategoryFirst) {
    UndoInputs in;
    in.tables.push_back(Rows("InvVat", {{1, 0}, {2, 0}, {3, 5}, {4, 5}}, {{1, 10}, {2, 10}, {3, 0}, {4, 0}}, false));
    in.tables.push_back(Rows("DocHdSal", {{7, 0}, {8, 5}, {9, 3}}, {{7, 10}, {8, 0}, {9, 3}, {20, 0}}));
    in.ratesBefore = {{1, {0, 0, 24}}, {2, {0, 1, 13}}, {3, {5, 0, 25}}, {4, {5, 1, 14}}};
    in.ratesNow = {{1, {10, 0, 24}}, {2, {10, 1, 13}}, {3, {0, 0, 25}}, {4, {0, 1, 14}}};
    const UndoPlan plan = PlanUndo(in);
    ASSERT_EQ(plan.refusals, std::vector<std::string>{});
    EXPECT_EQ(Sql(plan), (std::vector<std::string>{
                             "update InvVat set TaxCat = 5 where TaxCat = 0 and (AA in (3,4))",
                             "update InvVat set TaxCat = 0 where TaxCat = 10 and (AA in (1,2))",
                             "update DocHdSal set TaxCat = 5 where TaxCat = 0 and (AA = 8)",
                             "update DocHdSal set TaxCat = 0 where TaxCat = 10 and (AA = 7)",
                         }));
    EXPECT_EQ(plan.statements[0].rows, 2);
    // The document written under 0 after the run stays where it is.
    EXPECT_EQ(plan.later.at("DocHdSal"), std::set<int64_t>{20});
}

// The new rates of the normal regime, 0 -> 10: the copies under 10 go, the
// moved documents come back, the rates of 0 get their snapshot values.
UndoInputs Transfer() {
    UndoInputs in;
    in.tables.push_back(Rows("InvVat", {{1, 0}, {2, 0}, {3, 1}}, {{1, 0}, {2, 0}, {3, 1}, {4, 10}, {5, 10}}, false));
    in.tables.push_back(Rows("APMdlAcs", {{1, 0}, {2, 1}}, {{1, 0}, {2, 1}, {3, 10}}, false, "TaxCategory"));
    in.tables.push_back(Rows("DocHdSal", {{7, 0}, {8, 0}}, {{7, 10}, {8, 0}}));
    in.tables.push_back(Rows("HistDocHdSal", {{70, 1}, {71, 0}}, {{70, 10}, {71, 10}}));
    in.tables.push_back(Rows("material", {{1, 1}}, {{1, 1}, {2, std::nullopt}}, false, "vatctgr"));
    in.ratesBefore = {{1, {0, 0, 24}}, {2, {0, 1, 13}}, {3, {1, 0, 17}}};
    in.ratesNow = {{1, {0, 0, 25}}, {2, {0, 1, 13}}, {3, {1, 0, 17}}, {4, {10, 0, 24}}, {5, {10, 1, 13}}};
    in.accountsBefore = {{1, {0, "1|2|3|7000"}}, {2, {1, "1|2|3|7001"}}};
    in.accountsNow = {{1, {0, "1|2|3|7000"}}, {2, {1, "1|2|3|7001"}}, {3, {10, "1|2|3|7000"}}};
    in.copiedInto = {{10, 0}};
    return in;
}

TEST(UndoPlan, ATransferLosesItsCopiesAndGivesBackTheRatesAndTheDocuments) {
    const UndoPlan plan = PlanUndo(Transfer());
    ASSERT_EQ(plan.refusals, std::vector<std::string>{});
    EXPECT_EQ(Sql(plan), (std::vector<std::string>{
                             "delete from InvVat where TaxCat = 10 and (AA in (4,5))",
                             "delete from APMdlAcs where TaxCategory = 10 and (AA = 3)",
                             "update DocHdSal set TaxCat = 0 where TaxCat = 10 and (AA = 7)",
                             // Each history row back to its own category, not its document's.
                             "update HistDocHdSal set TaxCat = 0 where TaxCat = 10 and (AA = 71)",
                             "update HistDocHdSal set TaxCat = 1 where TaxCat = 10 and (AA = 70)",
                             "update InvVat set VATVal=? where TaxCat = 0 and (AA = 1)",
                         }));
    EXPECT_EQ(plan.statements.back().rate, 24);
    EXPECT_EQ(plan.later.at("material"), std::set<int64_t>{2});
    EXPECT_FALSE(plan.later.count("InvVat"));
}

// What the undo holds inside its unit of work: every category it empties of
// its copies, in each table whose rows take their rates from it and in the
// copies' own, with the rows it read there; never the items' VAT categories.
TEST(UndoPlan, LocksEachCategoryItEmptiesWithTheRowsItReadThere) {
    std::vector<std::tuple<std::string, int64_t, std::set<int64_t>>> locks;
    for (const CategoryLock& lock : PlanUndo(Transfer()).locks) locks.emplace_back(lock.table, lock.category, lock.keys);
    EXPECT_EQ(locks, (decltype(locks){{"InvVat", 10, {4, 5}},
                                      {"APMdlAcs", 10, {3}},
                                      {"DocHdSal", 10, {7}},
                                      {"HistDocHdSal", 10, {70, 71}}}));

    // A restore moves the rates of 10 back to 0: 10 is emptied, 0 is not.
    UndoInputs restore;
    restore.tables.push_back(Rows("InvVat", {{1, 0}, {3, 5}}, {{1, 10}, {3, 0}}, false));
    restore.tables.push_back(Rows("Client", {{1, 0}, {2, 4}}, {{1, 10}, {2, 4}}));
    restore.ratesBefore = {{1, {0, 0, 24}}, {3, {5, 0, 25}}};
    restore.ratesNow = {{1, {10, 0, 24}}, {3, {0, 0, 25}}};
    const UndoPlan plan = PlanUndo(restore);
    ASSERT_EQ(plan.locks.size(), 2u);
    EXPECT_EQ(plan.locks[1].table, "Client");
    EXPECT_EQ(plan.locks[1].category, 10);
    EXPECT_EQ(plan.locks[1].keys, std::set<int64_t>{1});
}

// The hold, to the letter, in each server's form: Oracle's FOR UPDATE does
// not stop an insert, so its table is locked whole before the count.
TEST(UndoLocks, EachServerHoldsTheCategoryInItsOwnForm) {
    struct Case {
        safety::ServerKind kind;
        const char* tableLock;
        const char* count;
    };
    const Case cases[] = {
        {safety::ServerKind::MariaDB, "", "select count(*) from DocHdSal where TaxCat = 10 for update"},
        {safety::ServerKind::SqlServer, "", "select count(*) from DocHdSal with (UPDLOCK, HOLDLOCK) where TaxCat = 10"},
        {safety::ServerKind::Oracle, "LOCK TABLE DocHdSal IN SHARE ROW EXCLUSIVE MODE",
         "select count(*) from DocHdSal where TaxCat = 10"},
        {safety::ServerKind::Other, "", "select count(*) from DocHdSal where TaxCat = 10 for update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(safety::TableLockStatement(c.kind, "DocHdSal"), c.tableLock);
        EXPECT_EQ(safety::LockedCategoryQuery(c.kind, "count(*)", "DocHdSal", "TaxCat", 10), c.count);
    }
    EXPECT_EQ(safety::LockedCategoryQuery(safety::ServerKind::SqlServer, "AA", "InvVat", "TaxCat", -3),
              "select AA from InvVat with (UPDLOCK, HOLDLOCK) where TaxCat = -3");
}

struct RefusalCase {
    std::string name;
    std::function<void(UndoInputs&)> change;
    std::string reasonStart;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class UndoRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UndoRefusal, NamesTableCategoryAndKeysAndPlansNothing) {
    UndoInputs in = Transfer();
    GetParam().change(in);
    const UndoPlan plan = PlanUndo(in);
    EXPECT_TRUE(plan.statements.empty());
    ASSERT_FALSE(plan.refusals.empty());
    EXPECT_EQ(plan.refusals[0].rfind(GetParam().reasonStart, 0), 0u) << plan.refusals[0];
}

CategoryRows& TableOf(UndoInputs& in, const std::string& name) {
    for (CategoryRows& t : in.tables)
        if (t.table == name) return t;
    throw std::logic_error(name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoRefusal,
    ::testing::Values(
        RefusalCase{"ADocumentWrittenUnderTheOldRatesCategory",
                    [](UndoInputs& in) { TableOf(in, "DocHdSal").now[30] = 10; },
                    "DocHdSal, category 10, keys 30: written after the run; the undo would take the rates of InvVat"},
        RefusalCase{"APurchaseWrittenUnderTheOldRatesCategory",
                    [](UndoInputs& in) {
                        in.tables.push_back(Rows("DocHdPur", {}, {{5, 10}, {6, 10}}));
                    },
                    "DocHdPur, category 10, keys 5, 6: written after the run"},
        RefusalCase{"ACopiedRateChangedSince",
                    [](UndoInputs& in) { in.ratesNow[5].rate = 12; },
                    "InvVat, category 10, keys 5: rates that are no copy of category 0"},
        RefusalCase{"ARateWrittenUnderTheOldRatesCategoryAfterTheRun",
                    [](UndoInputs& in) {
                        TableOf(in, "InvVat").now[6] = 10;
                        in.ratesNow[6] = {10, 2, 6};
                    },
                    "InvVat, category 10, keys 6: rates that are no copy"},
        RefusalCase{"ACopiedAccountChangedSince",
                    [](UndoInputs& in) { in.accountsNow[3].model = "1|2|3|7999"; },
                    "APMdlAcs, category 10, keys 3: accounts that are no copy"},
        RefusalCase{"ARowOfTheSnapshotIsGone",
                    [](UndoInputs& in) { TableOf(in, "DocHdSal").now.erase(8); },
                    "DocHdSal, category 0, keys 8: in the snapshot but no longer in the table"},
        RefusalCase{"AKeyColumnThatIsNoName",
                    [](UndoInputs& in) { TableOf(in, "DocHdSal").keyColumn = "AA) or (1=1"; },
                    "\"AA) or (1=1\" is no table or column name"}),
    [](const auto& info) { return info.param.name; });

// A restore whose old-rates category 10 has documents written after it: the
// rates of 10 go back to 0, and those documents would keep a category without rates.
TEST(UndoPlan, MovingTheRatesAwayFromADocumentWrittenAfterTheRunIsRefusedToo) {
    UndoInputs in;
    in.tables.push_back(Rows("InvVat", {{1, 0}, {3, 5}}, {{1, 10}, {3, 0}}, false));
    in.tables.push_back(Rows("Client", {{1, 0}}, {{1, 10}, {2, 10}}));
    in.ratesBefore = {{1, {0, 0, 24}}, {3, {5, 0, 25}}};
    in.ratesNow = {{1, {10, 0, 24}}, {3, {0, 0, 25}}};
    const UndoPlan plan = PlanUndo(in);
    ASSERT_EQ(plan.refusals.size(), 1u);
    EXPECT_EQ(plan.refusals[0].rfind("Client, category 10, keys 2: written after the run", 0), 0u) << plan.refusals[0];
}

}  // namespace
}  // namespace qor::qorvat::undo
