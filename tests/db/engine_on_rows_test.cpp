// The engine's statements on the seed's rows, committed through the
// stand-in's unit of work, and checked row by row against what each
// procedure must do to each table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine_runs.h"
#include "standin/standin_data_set.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using Categories = std::map<int64_t, int64_t>;  // key -> tax category

// Maps each row's key to the integer in the chosen column, which need not be a category: the
// transfer test also reads DocumentAA this way. Rows with the same key would overwrite one
// another, so the key has to be unique for every row to be compared.
Categories CategoriesOf(standin::StandinSession& session, const std::string& table, const std::string& column,
                        const std::string& key = "AA") {
    Categories result;
    const auto data = session.Query("select " + key + ", " + column + " from " + table);
    for (const auto& row : data->rows()) result[row.at(0).asInteger()] = row.at(1).asInteger();
    return result;
}

// VAT category -> rate, of one tax category.
std::map<int64_t, double> RatesOf(standin::StandinSession& session, int16_t taxCat) {
    std::map<int64_t, double> result;
    const auto data = session.Query("select VATCtgr, VATVal from InvVat where TaxCat = " + std::to_string(taxCat));
    for (const auto& row : data->rows()) result[row.at(0).asInteger()] = row.at(1).asDouble();
    return result;
}

// A multiset ignores the order of the rows but keeps duplicates, so an account copied twice does
// not pass for one copied once. TaxCategory is left out of the selected columns, which lets the
// rows of two categories compare equal.
std::multiset<std::string> AccountsOf(standin::StandinSession& session, int16_t taxCat) {
    const auto rows = Rows(session, "select PostModelID, AccTypeAA, AccModelID, AccountCode from APMdlAcs where "
                                    "TaxCategory = " + std::to_string(taxCat));
    return {rows.begin(), rows.end()};
}

// Looks each category up once, by its old value, so the pairs act as if all at once: with 0 -> 10
// and 5 -> 0, a row of category 5 ends at 0 and is not carried on to 10. The map is taken by
// value, so the caller's copy stays as it was.
Categories Moved(Categories before, const std::map<int64_t, int64_t>& fromTo) {
    for (auto& [key, cat] : before)
        if (const auto it = fromTo.find(cat); it != fromTo.end()) cat = it->second;
    return before;
}

class EngineOnRows : public FreshDatabase {};

TEST_F(EngineOnRows, RestorePresetSwitchesEveryTableAndCommits) {
    const char* const tables[][2] = {{"InvVat", "TaxCat"},       {"Client", "TaxCat"},   {"Supplier", "TaxCat"},
                                     {"HistDocHdSal", "TaxCat"}, {"InvPrC", "TaxCat"},   {"DocHdSal", "TaxCat"},
                                     {"APMdlAcs", "TaxCategory"}, {"DocHdPur", "TaxCat"}};
    std::map<std::string, Categories> before;
    for (const auto& [table, column] : tables) {
        before[table] = CategoriesOf(*session, table, column);
        ASSERT_TRUE(std::count_if(before[table].begin(), before[table].end(), [](auto& e) { return e.second == 0; }) &&
                    std::count_if(before[table].begin(), before[table].end(), [](auto& e) { return e.second == 5; }))
            << table << " needs rows of categories 0 and 5 to show the switch";
    }
    // Read before the run, because the switch renumbers the rows of InvVat too and the old rates
    // are then found under 10.
    const auto oldRates = RatesOf(*session, 0), newRates = RatesOf(*session, 5);

    const RunOutcome outcome = RunSwitch(*session, {5, 0, 0, 10});
    ASSERT_EQ(outcome.status, 0) << session->LastError();

    // The results are read through a separate connection, so the checks rest on what the run
    // committed and not on what its own session sees.
    auto after = Connect();
    for (const auto& [table, column] : tables)
        EXPECT_EQ(CategoriesOf(*after, table, column), Moved(before[table], {{0, 10}, {5, 0}})) << table;
    EXPECT_EQ(RatesOf(*after, 10), oldRates);
    EXPECT_EQ(RatesOf(*after, 0), newRates);
    // The rows of 5 became 0 and nothing moves into 5, so no rate may be left there.
    EXPECT_TRUE(RatesOf(*after, 5).empty());
}

// The regimes of one run, in the order in which they share a unit of work.
struct TransferCase {
    const char* name;
    std::vector<Regime> regimes;
};

class TaxTransferOnRows : public FreshDatabase, public ::testing::WithParamInterface<TransferCase> {};

// The seed's sales documents that satisfy the document state, per old category.
const std::map<int16_t, std::set<int64_t>> kDocumentsThatMove{{0, {1001, 1002, 1003, 1004, 1005, 1006}},
                                                              {1, {1010, 1011, 1013}}};

// Works out the expected tables by applying each regime in turn to the rows read before the run,
// then compares them with the rows read afterwards. The regimes used here have no category in
// common (0 -> 10 and 1 -> 11), so the rates and accounts read at the start are still the right
// source for the second one.
TEST_P(TaxTransferOnRows, CopiesRatesAndAccountsWritesNewRatesAndMovesTheRightDocuments) {
    const auto& regimes = GetParam().regimes;
    const auto docs = CategoriesOf(*session, "DocHdSal", "TaxCat");
    const auto hist = CategoriesOf(*session, "HistDocHdSal", "TaxCat");
    // History rows move with the document they point to, so the test needs DocumentAA beside the
    // category.
    const auto histDoc = CategoriesOf(*session, "HistDocHdSal", "DocumentAA");
    const auto invPrC = CategoriesOf(*session, "InvPrC", "TaxCat");
    const auto docHdPur = CategoriesOf(*session, "DocHdPur", "TaxCat");
    // Whole rows in key order, so that a change to any column, or a row added or lost, shows up
    // when the two lists are compared.
    const auto untouched = [&](standin::StandinSession& s) {
        return std::vector<std::vector<std::string>>{
            Rows(s, "select * from Client order by AA"), Rows(s, "select * from Supplier order by AA"),
            Rows(s, "select * from DocParam order by Code"), Rows(s, "select * from material order by aa"),
            Rows(s, "select * from IntRate order by AA")};
    };
    const auto untouchedBefore = untouched(*session);
    std::map<int16_t, std::map<int64_t, double>> ratesBefore;
    std::map<int16_t, std::multiset<std::string>> accountsBefore;
    // 0 to 11 takes in the old and new categories of both regimes and those between, which must
    // come through unchanged.
    for (int16_t cat = 0; cat <= 11; ++cat) {
        ratesBefore[cat] = RatesOf(*session, cat);
        accountsBefore[cat] = AccountsOf(*session, cat);
    }

    const RunOutcome outcome = RunTransfers(*session, regimes);
    ASSERT_EQ(outcome.status, 0) << outcome.szErrorString << session->LastError();

    auto after = Connect();
    Categories expectedDocs = docs, expectedHist = hist, expectedInvPrC = invPrC, expectedPur = docHdPur;
    std::set<int16_t> regimeCats;
    for (const Regime& r : regimes) {
        regimeCats.insert(r.oldCat);
        regimeCats.insert(r.toOldCat);
        // at() throws for an old category without an entry, so a regime with another one needs its
        // documents listed in kDocumentsThatMove first.
        const auto& moving = kDocumentsThatMove.at(r.oldCat);
        for (auto& [aa, cat] : expectedDocs)
            if (moving.count(aa)) {
                // Catches a seed that no longer matches the list: a listed document has to start
                // in the regime's old category.
                ASSERT_EQ(cat, r.oldCat);
                cat = r.toOldCat;
            }
        for (auto& [aa, cat] : expectedHist)
            if (moving.count(histDoc.at(aa))) cat = r.toOldCat;
        expectedInvPrC = Moved(expectedInvPrC, {{r.oldCat, r.toOldCat}});
        expectedPur = Moved(expectedPur, {{r.oldCat, r.toOldCat}});

        EXPECT_EQ(RatesOf(*after, r.toOldCat), ratesBefore[r.oldCat]) << "old rates kept under " << r.toOldCat;
        // The index of a new rate is its VAT category, and a zero leaves the old rate alone. For
        // kNormal, {25, 14, 0} replaces the rates of VAT categories 0 and 1 and keeps that of 2.
        std::map<int64_t, double> expectedRates = ratesBefore[r.oldCat];
        for (std::size_t i = 0; i < r.newRates.size(); ++i)
            if (r.newRates[i] > 0) expectedRates[static_cast<int64_t>(i)] = r.newRates[i];
        EXPECT_EQ(RatesOf(*after, r.oldCat), expectedRates) << "new rates written into " << r.oldCat;
        // Accounts are copied, not moved, so both categories must hold the same rows afterwards.
        // Equality also rules out extra rows in the new category.
        EXPECT_EQ(AccountsOf(*after, r.toOldCat), accountsBefore[r.oldCat]) << "accounts copied to " << r.toOldCat;
        EXPECT_EQ(AccountsOf(*after, r.oldCat), accountsBefore[r.oldCat]) << "accounts kept in " << r.oldCat;
    }
    EXPECT_EQ(CategoriesOf(*after, "DocHdSal", "TaxCat"), expectedDocs);
    EXPECT_EQ(CategoriesOf(*after, "HistDocHdSal", "TaxCat"), expectedHist);
    EXPECT_EQ(CategoriesOf(*after, "InvPrC", "TaxCat"), expectedInvPrC);
    EXPECT_EQ(CategoriesOf(*after, "DocHdPur", "TaxCat"), expectedPur);
    for (int16_t cat = 0; cat <= 11; ++cat) {
        // The categories of the regimes were checked in the loop above and are meant to differ
        // from before.
        if (regimeCats.count(cat)) continue;
        EXPECT_EQ(RatesOf(*after, cat), ratesBefore[cat]) << "rates of category " << cat;
        EXPECT_EQ(AccountsOf(*after, cat), accountsBefore[cat]) << "accounts of category " << cat;
    }
    EXPECT_EQ(untouched(*after), untouchedBefore) << "customers, suppliers, document types, items, interest rates";
}

// The third case shows that the second regime still gives the right rows after the first has run
// in the same uncommitted unit. GoogleTest takes only letters, digits and underscores in these
// names.
INSTANTIATE_TEST_SUITE_P(Regimes, TaxTransferOnRows,
                         ::testing::Values(TransferCase{"Normal", {kNormal}}, TransferCase{"Reduced", {kReduced}},
                                           TransferCase{"NormalThenReducedInOneUnit", {kNormal, kReduced}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::dbtest
