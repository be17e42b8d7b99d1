// One table's rows as the run must have left them set beside the rows as
// they are: the counts of each category, every row that differs by its key,
// and the rows written since, shown apart. What a walk of the table yields
// and what the whole comparison gathers, table by table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "safety/snapshot/row_keys.h"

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

}  // namespace qor::qorvat::safety
