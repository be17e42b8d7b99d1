// A record set against itself: the statements the run sent against the
// inputs it names (the categories, the rates bound, the keys), and the rows
// each category move counted against the rows the model moves. A record
// whose parts disagree proves nothing, whatever the books show.
#pragma once

#include <string>
#include <vector>

#include "safety/check/expected_state.h"
#include "safety/check/run_claim.h"

namespace qor::qorvat::safety {

// Each disagreement in words, naming the statement by its place ([3]) and
// the input it contradicts; empty when the parts agree.
std::vector<std::string> Disagreements(const RunClaim& run, const ExpectedState& expected);

}  // namespace qor::qorvat::safety
