// A large table set beside the snapshot while its rows pass, range by range,
// must come out as the same table compared with its rows held whole: the
// same counts, the same differences in the same order, the same later rows.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "safety/check/compared_as_read.h"
#include "safety/check/comparison.h"

namespace qor::qorvat::safety {
namespace {

Digest DigestOf(int seed) {
    Digest d{};
    d[0] = static_cast<uint8_t>(seed);
    d[15] = static_cast<uint8_t>(seed * 7 + 1);
    return d;
}

struct Row {
    int64_t key;
    int category;
    int digest;  // the seed of its digest
};

TableRows Table(const std::vector<Row>& rows) {
    TableRows t;
    t.table = "DocHdSal";
    t.categoryColumn = "TaxCat";
    t.columns = {{"AA", 4, "int", 0}, {"TaxCat", 4, "int", 0}};
    t.digested = true;
    t.rows = RowSet(true);
    for (const Row& r : rows) t.rows.InsertNumber(r.key, r.category, DigestOf(r.digest));
    return t;
}

// Keys in two runs with a gap, a negative key first. The run moves 0 to 5
// on the rows 2, 3 and 11: the rest it leaves.
const std::vector<Row> kBefore{{-4, 1, 40}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 1, 4}, {10, 1, 10}, {11, 0, 11}};

struct Books {
    Snapshot before;
    ExpectedState expected;
    Books() {
        before.database = "erp";
        before.tables = {Table(kBefore)};
        TableRows must = before.tables[0];
        must.rows = must.rows.WithoutDigests();
        must.digested = false;
        for (const int64_t key : {2, 3, 11}) must.rows.Set(std::to_string(key), 5);
        expected.tables = {must};
    }
};

std::string Shown(const Comparison& c) {
    std::string out;
    for (const std::string& p : c.problems) out += "problem " + p + "\n";
    for (const TableComparison& t : c.tables) {
        out += t.table + "\n";
        for (const CategoryCount& n : t.counts)
            out += " count " + CategoryText(n.category) + " " + std::to_string(n.expected) + "/" +
                   std::to_string(n.found) + "/" + std::to_string(n.later) + "\n";
        for (const RowDifference& d : t.differences)
            out += " differs " + std::to_string(static_cast<int>(d.kind)) + " " + d.key + " " + CategoryText(d.expected) +
                   "->" + CategoryText(d.found) + " " + d.detail +
                   (d.bearing == Bearing::RunsEffect ? " run" : " since") + "\n";
        for (const KeyedRow& r : t.later) out += " later " + r.key + " " + CategoryText(r.category) + "\n";
    }
    return out;
}

class ComparedAsReadCase : public ::testing::TestWithParam<std::tuple<const char*, std::vector<Row>>> {};

TEST_P(ComparedAsReadCase, GivesWhatTheRowsHeldWholeGive) {
    const Books books;
    const std::vector<Row>& rows = std::get<1>(GetParam());
    Snapshot found;
    found.database = "erp";
    found.tables = {Table(rows)};
    const Comparison whole = Compare(books.before, books.expected, found);

    ComparedAsRead sink(books.before, books.expected);
    Snapshot described = found;
    described.tables[0].rows = RowSet(true);
    ASSERT_TRUE(sink.Takes(described.tables[0]));
    for (const Row& r : rows) sink.Take(r.key, r.category, DigestOf(r.digest));
    sink.End();
    const Comparison passing = Compare(books.before, books.expected, described, std::move(sink).Compared());

    EXPECT_EQ(Shown(passing), Shown(whole));
    EXPECT_EQ(passing.Holds(), whole.Holds());
    EXPECT_EQ(passing.RunsEffectsHold(), whole.RunsEffectsHold());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ComparedAsReadCase,
    ::testing::Values(
        std::tuple{"as_the_run_left_them", std::vector<Row>{{-4, 1, 40}, {1, 0, 1}, {2, 5, 2}, {3, 5, 3}, {4, 1, 4},
                                                            {10, 1, 10}, {11, 5, 11}}},
        std::tuple{"none_moved", kBefore},
        std::tuple{"first_and_last_gone", std::vector<Row>{{1, 0, 1}, {2, 5, 2}, {3, 5, 3}, {4, 1, 4}, {10, 1, 10}}},
        std::tuple{"every_row_gone", std::vector<Row>{}},
        std::tuple{"only_strangers",
                   std::vector<Row>{{-9, 0, 90}, {5, 1, 50}, {6, 1, 60}, {12, 0, 12}, {1000000, 3, 9}}},
        std::tuple{"strangers_before_between_and_after",
                   std::vector<Row>{{-9, 0, 90}, {-4, 1, 40}, {0, 2, 0}, {1, 0, 1}, {2, 5, 2}, {3, 5, 3}, {4, 1, 4},
                                    {7, 5, 70}, {10, 1, 10}, {11, 5, 11}, {12, 0, 12}}},
        std::tuple{"a_gone_row_and_a_stranger_in_its_gap",
                   std::vector<Row>{{-4, 1, 40}, {1, 0, 1}, {2, 5, 2}, {4, 1, 4}, {5, 5, 3}, {10, 1, 10}, {11, 5, 11}}},
        std::tuple{"categories_and_columns_changed",
                   std::vector<Row>{{-4, 2, 40}, {1, 0, 99}, {2, 0, 2}, {3, 5, 98}, {4, 5, 97}, {10, 1, 10},
                                    {11, 6, 11}}}),
    [](const auto& info) { return std::string(std::get<0>(info.param)); });

TEST(ComparedAsRead, LeavesToTheWholeComparisonWhatItCannotWalk) {
    const Books books;
    ComparedAsRead sink(books.before, books.expected);
    TableRows items = Table({});
    items.table = kItemTable.name;
    TableRows texts = books.before.tables[0];
    texts.rows = RowSet(false);
    TableRows other = books.before.tables[0];
    other.keyColumn = "DocNo";
    // The items are named in the report as they are now; a table of text
    // keys, or read by another key, cannot be walked beside whole keys.
    for (const TableRows* table : {&items, &texts, &other}) EXPECT_FALSE(sink.Takes(*table)) << table->table;
    EXPECT_TRUE(std::move(sink).Compared().empty());
}

}  // namespace
}  // namespace qor::qorvat::safety
