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
#include "safety/check/table_comparison.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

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
