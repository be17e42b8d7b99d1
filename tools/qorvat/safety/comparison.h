// The books as they must be after a run set beside the books as they are:
// per table and category the rows expected and found, every row that
// differs by its key, the rates of each category before and after, and the
// rows written since, shown apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "safety/expected_state.h"
#include "safety/snapshot.h"

namespace qor::companion::safety {

enum class Mismatch {
    Category,     // the row has another category than the run gives it
    Missing,      // a row of the snapshot is gone
    Content,      // a rate or posting-model row's columns differ (detail says which)
    CopyMissing,  // a copy that the run must have written is not there
};

struct RowDifference {
    Mismatch kind = Mismatch::Category;
    Key key;  // empty for a copy that is not there
    Category expected;
    Category found;
    // Content: the columns that differ, "VATVal: 24 → 25"; CopyMissing: the
    // copy's columns, "VATCtgr 0, VATVal 24".
    std::string detail;
    // CopyMissing: the snapshot's row that the copy carries.
    Key source;
};

struct CategoryCount {
    Category category;
    int64_t expected = 0;  // rows of the snapshot and the run's copies that must have it
    int64_t found = 0;     // of those same rows, the ones that have it
    int64_t later = 0;     // rows written after the run
};

struct KeyedRow {
    Key key;
    Category category;
};

struct TableComparison {
    std::string table;
    std::string keyColumn;
    std::string categoryColumn;
    std::vector<CategoryCount> counts;
    std::vector<RowDifference> differences;
    // Rows whose keys are not in the snapshot and that are no copy of the run's.
    std::vector<KeyedRow> later;
    // The run's copies as found, by the keys the server gave them.
    std::vector<KeyedRow> added;
    bool Holds() const { return differences.empty(); }
};

struct RateLine {
    Category category;
    Category vatCategory;
    std::optional<double> before;
    std::optional<double> expected;
    std::optional<double> found;
    // The same rates as decimal text: the server's, and the one the run
    // bound rounded to the column's scale; what they are compared by.
    Cell beforeText, expectedText, foundText;
    bool differs = false;
};

struct Comparison {
    std::vector<TableComparison> tables;
    std::vector<RateLine> rates;
    // What stands in the way of a comparison row by row: a table that could
    // not be read, keys read by another column than the snapshot's.
    std::vector<std::string> problems;
    bool Holds() const;
    const TableComparison* Table(const std::string& name) const;
};

// found: the books read now, with the snapshot's key columns.
Comparison Compare(const Snapshot& before, const ExpectedState& expected, const Snapshot& found);

}  // namespace qor::companion::safety
