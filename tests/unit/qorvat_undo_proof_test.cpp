// The undo's proof of a large table as its rows pass, range by range, must
// find what the proof of the same rows held whole finds: the same rows named
// in the same order, the same count past those it names, the same checksum.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "undo/undo_proof.h"

namespace qor::qorvat::undo {
namespace {

safety::Digest DigestOf(int seed) {
    safety::Digest d{};
    d[0] = static_cast<uint8_t>(seed);
    d[1] = static_cast<uint8_t>(seed >> 8);
    return d;
}

struct Row {
    int64_t key;
    int category;
    int digest;
    bool operator==(const Row&) const = default;
};

safety::TableRows Table(const std::vector<Row>& rows) {
    safety::TableRows t;
    t.table = "DocHdPur";
    t.categoryColumn = "TaxCat";
    t.digested = true;
    t.rows = safety::RowSet(true);
    for (const Row& r : rows) t.rows.InsertNumber(r.key, r.category, DigestOf(r.digest));
    return t;
}

// Forty rows in two runs, with a key below zero.
std::vector<Row> Snapshotted() {
    std::vector<Row> rows{{-7, 1, 700}};
    for (int64_t key = 1; key <= 30; ++key) rows.push_back({key, static_cast<int>(key % 3), static_cast<int>(key)});
    for (int64_t key = 100; key < 109; ++key) rows.push_back({key, 0, static_cast<int>(key)});
    return rows;
}

TEST(UndoProof, OfRowsAsTheyPassIsTheProofOfTheRowsHeldWhole) {
    using Change = std::function<void(std::vector<Row>&)>;
    const std::vector<std::pair<const char*, Change>> cases{
        {"every row put back", [](std::vector<Row>&) {}},
        {"a row left in the run's category", [](std::vector<Row>& rows) { rows[4].category = 9; }},
        {"another column changed", [](std::vector<Row>& rows) { rows[6].digest = 9999; }},
        {"the row changed since the snapshot, as it was", [](std::vector<Row>& rows) { rows[3].category = 8; }},
        {"the first and the last rows gone",
         [](std::vector<Row>& rows) {
             rows.erase(rows.end() - 1);
             rows.erase(rows.begin());
         }},
        {"more wrong rows than a message names",
         [](std::vector<Row>& rows) {
             for (Row& row : rows) row.category = 7;
         }},
        {"rows written since, stayed",
         [](std::vector<Row>& rows) {
             rows.insert(rows.begin(), Row{-100, 0, 1});
             rows.insert(rows.begin() + 10, Row{50, 0, 1});
             rows.push_back({5000, 3, 3});
         }},
        {"no row at all", [](std::vector<Row>& rows) { rows.clear(); }},
    };
    safety::Snapshot before;
    before.tables = {Table(Snapshotted())};
    before.checksums = {{"DocHdPur", "77"}};
    for (const bool changedSince : {false, true}) {
        safety::CheckedRun check;
        safety::TableComparison compared;
        compared.table = "DocHdPur";
        compared.keyColumn = "AA";
        // Row 3 changed since the snapshot: the undo leaves it, and the
        // table's checksum then proves nothing.
        if (changedSince)
            compared.differences.push_back({safety::Mismatch::Column, "3", 0, 8, "", "", safety::Bearing::ChangedSince});
        check.comparison.tables = {compared};
        for (const auto& [name, change] : cases) {
            SCOPED_TRACE(std::string(name) + (changedSince ? ", row 3 changed since" : ""));
            std::vector<Row> rows = Snapshotted();
            change(rows);
            // As the reads give them: in rising order of their keys.
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
            safety::Snapshot now;
            now.tables = {Table(rows)};
            now.checksums = {{"DocHdPur", rows == Snapshotted() ? "77" : "78"}};
            const std::vector<std::string> whole = UndoShortfalls(before, check, now);

            ProvenAsRead proven(before, check);
            safety::Snapshot described = now;
            described.tables[0].rows = safety::RowSet(true);
            ASSERT_TRUE(proven.Takes(described.tables[0]));
            for (const Row& r : rows) proven.Take(r.key, r.category, DigestOf(r.digest));
            proven.End();
            described.tables.clear();
            EXPECT_EQ(UndoShortfalls(before, check, described, proven.Proven()), whole);
        }
    }
}

}  // namespace
}  // namespace qor::qorvat::undo
