/*
 * Rebuilds each table's rows by merging, in key order, the expected rows, the differences that
 * override or drop some of them, and the rows the expectation did not know. BooksFoundBy hands
 * each expected table and its comparison to RowsFound, which sorts and merges local copies. A
 * table without a comparison ends the whole call with an exception, so no partial books are
 * returned.
 */
#include "undo/books_found.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "undo/key_condition.h"

namespace qor::qorvat::undo {
namespace {

safety::RowSet RowsFound(const safety::RowSet& expected, const safety::TableComparison& compared) {
    // Key -> the category found; none for a row that is gone.
    std::map<safety::Key, std::optional<safety::Category>, safety::KeyOrder> otherwise;
    for (const safety::RowDifference& d : compared.differences) {
        if (d.key.empty()) continue;  // a copy that is not there
        // The outer optional says whether the row is still there, the inner one whether it has a
        // category, so a row found with none is not dropped as missing.
        if (d.kind == safety::Mismatch::Missing) otherwise[d.key] = std::nullopt;
        else otherwise[d.key] = d.found;
    }
    std::vector<safety::KeyedRow> unknown = compared.later;
    unknown.insert(unknown.end(), compared.added.begin(), compared.added.end());
    std::sort(unknown.begin(), unknown.end(),
              [](const safety::KeyedRow& a, const safety::KeyedRow& b) { return safety::KeyOrder()(a.key, b.key); });
    // In key order, so that every row goes at the end.
    safety::RowSet found(expected.WholeKeys());
    std::size_t next = 0;
    const auto unknownBefore = [&](const safety::Key* key) {
        for (; next < unknown.size() && (!key || safety::KeyOrder()(unknown[next].key, *key)); ++next)
            found.Insert(unknown[next].key, unknown[next].category);
    };
    // With 1, 2 and 5 expected, 2 missing, 5 found in category 20, and 3 and 9 unknown, the walk
    // inserts 1 as expected, skips 2, puts 3 in before 5, gives 5 category 20 and leaves 9 to the
    // call after it.
    expected.ForEachKey([&](std::size_t at, const safety::Key& key) {
        unknownBefore(&key);
        const auto differs = otherwise.find(key);
        if (differs == otherwise.end()) found.Insert(key, expected.CategoryAt(at));
        else if (differs->second) found.Insert(key, *differs->second);
    });
    unknownBefore(nullptr);
    return found;
}

}  // namespace

safety::Snapshot BooksFoundBy(const safety::CheckedRun& check) {
    safety::Snapshot books;
    books.serverProduct = check.found.serverProduct;
    books.rateRows = check.found.rateRows;
    books.postingRows = check.found.postingRows;
    for (const safety::TableRows& expected : check.expected.tables) {
        const safety::TableComparison* compared = check.comparison.Table(expected.table);
        if (!compared) throw NotAKey("the table " + expected.table + " was not read");
        safety::TableRows table;
        table.table = expected.table;
        table.keyColumn = compared->keyColumn;
        table.categoryColumn = expected.categoryColumn;
        table.rows = RowsFound(expected.rows, *compared);
        books.tables.push_back(std::move(table));
    }
    return books;
}

}  // namespace qor::qorvat::undo
