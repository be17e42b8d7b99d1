// The books as they must be after a run set beside the books as they are:
// per table and category the rows expected and found, every row that
// differs by its key, the rates of each category before and after, and the
// rows written since, shown apart.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "safety/check/expected_state.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

enum class Mismatch {
    Category,     // the row has another category than the run gives it
    Missing,      // a row of the snapshot is gone
    Content,      // a rate or posting-model row's columns differ (detail says which)
    CopyMissing,  // a copy that the run must have written is not there
    Column,       // another column of the row than its key and category differs (by the server's digest)
};

// How a row that differs bears on the run: a row the run moved must be in
// the category it puts it in and differ in nothing else, and no row may move
// that the run did not move; a row the run did not touch that changed in its
// other columns, or that is gone, changed since the snapshot (later work, a
// hand edit) and does not make the run wrong.
enum class Bearing {
    RunsEffect,
    ChangedSince,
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
    Bearing bearing = Bearing::RunsEffect;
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
    // Columns left out of the rows' digests, as the snapshot has them.
    std::vector<std::string> leftOut;
    std::vector<std::string> notCovered;
    bool Holds() const { return differences.empty(); }
    // Every difference is a change since the snapshot, none the run's.
    bool RunsEffectsHold() const;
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
    // Every row as the run leaves it and nothing else changed.
    bool Holds() const;
    // The run's own effects are all there; other rows may have changed since.
    bool RunsEffectsHold() const;
    const TableComparison* Table(const std::string& name) const;
};

// The tables whose columns differ from the snapshot's (a column added,
// dropped, renamed or of another type): no row of theirs can be proven by
// the snapshot's digests. Each as "DocHdSal: ...".
std::vector<std::string> ColumnChanges(const Snapshot& before, const Snapshot& found);

// found: the books read now, with the snapshot's key columns. compared:
// the tables set beside the snapshot as they were read (ComparedAsRead),
// whose rows found does not hold.
Comparison Compare(const Snapshot& before, const ExpectedState& expected, const Snapshot& found,
                   std::map<std::string, TableComparison> compared = {});

}  // namespace qor::qorvat::safety
