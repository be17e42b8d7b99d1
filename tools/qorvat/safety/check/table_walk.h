// One table's rows set beside the snapshot's and the state the run must
// have left, a row at a time in the snapshot's order, and what of them the
// comparison keeps. The same walk serves rows held whole and rows that pass
// as they are read, so that both give the same counts and differences in the
// same order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "safety/check/expected_state.h"
#include "safety/check/table_comparison.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

class TableWalk {
public:
    // was: the snapshot's rows; expected: the same rows in the same places,
    // with the category the run must have left each. digested: the rows
    // found carry digests to set beside the snapshot's. expectedRows,
    // foundRows: the full rows, for the two tables kept in full.
    TableWalk(const TableRows& was, const TableRows& expected, bool digested, const KeyMap<FullRow>* expectedRows,
              const KeyMap<FullRow>* foundRows, std::optional<int> scale);

    // The snapshot's row at `at` is found with this category and digest.
    void Found(std::size_t at, const Category& now, const Digest* digest);
    // The snapshot's row at `at` is not there.
    void Gone(std::size_t at);
    // A row the snapshot does not know, in the order the rows are read.
    void Unknown(Key key, const Category& category);
    // The run's copies matched among the unknown rows, the rest written since.
    TableComparison Finish(const ExpectedState& state);

private:
    std::optional<std::size_t> WasPlace(std::size_t at) const;
    Bearing BearingAt(std::optional<std::size_t> wasAt, const Category& expected) const;
    CategoryCount& Count(const Category& category);

    const TableRows& was_;
    const TableRows& expected_;
    const bool digested_;
    const KeyMap<FullRow>* const expectedRows_;
    const KeyMap<FullRow>* const foundRows_;
    const std::optional<int> scale_;
    TableComparison table_;
    std::map<Category, CategoryCount> counts_;
    std::vector<std::pair<Key, Category>> unknown_;
};

}  // namespace qor::qorvat::safety
