// The journal of the runs against what the walk-through did: one run after
// another, in order, each a begun record written before its commit and its
// outcome's under the same id, both with the inputs chosen, and the outcome's
// with exactly the statements the database saw for that run.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/changeover/statement_log.h"

namespace qor::tools {

struct ExpectedRecord {
    std::string procedure;
    std::vector<std::pair<std::string, int>> categories;  // role, code
    std::optional<std::vector<double>> normalRates, reducedRates;
    std::set<int64_t> keys;  // the item keys selected, in any order; empty where the run takes none
    std::string end;  // how the database saw the run end: "COMMIT" or "autocommit"
};

// Every disagreement, one line each; empty when the journal at path holds
// exactly the expected runs and their statements are the logged runs'.
std::vector<std::string> JournalDifferences(const std::string& path, const std::vector<ExpectedRecord>& expected,
                                            const std::vector<LoggedRun>& logged);

}  // namespace qor::tools
