// A record set against itself: the statements the run sent against the
// inputs it names (the categories, the rates bound, the keys). A record
// whose parts disagree proves nothing, whatever the books show. The rows
// each category move counted are set against the rows the model moves from
// the snapshot apart: where they differ, rows changed, and the record is not
// to blame for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/check/comparison.h"
#include "safety/check/expected_state.h"
#include "safety/check/run_claim.h"

namespace qor::qorvat::safety {

// Each disagreement in words, naming the statement by its place ([3]) and
// the input it contradicts; empty when the parts agree.
std::vector<std::string> Disagreements(const RunClaim& run);

// Each category move whose rows counted are not the snapshot's rows that the
// model moves, in words: the statement, both counts, the rows that the
// comparison shows as the likely ones (rows written since with the move's
// category, the items taken as a statement's), and other work than the run's
// as the possible cause. Empty when every count is borne out.
std::vector<std::string> RowsChangedUnderMoves(const RunClaim& run, const ExpectedState& expected,
                                               const Comparison& comparison, const std::optional<KeySet>& statementItems);

}  // namespace qor::qorvat::safety
