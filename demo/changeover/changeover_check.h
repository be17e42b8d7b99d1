// What a new-rate changeover must do to the rows, worked out from the rows
// before it runs, independently of the statements that do it; and the
// per-category counts that the sample run prints.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "standin/standin_session.h"

namespace qor::tools {

struct RegimeRun {
    const char* word;
    int16_t oldCat;
    int16_t toOldCat;
    std::array<double, 3> newRates;
};

// Table -> tax category -> row count, for the eight tables that carry one.
using CategoryCounts = std::map<std::string, std::map<int64_t, int64_t>>;
CategoryCounts CountRowsPerCategory(standin::StandinSession& session);
void PrintCounts(std::ostream& out, const CategoryCounts& before, const CategoryCounts& after);

// The rows as they stand, in the shape the check compares.
struct Snapshot {
    std::map<std::string, std::map<int64_t, int64_t>> categoryByKey;  // table -> key -> category
    std::map<int64_t, std::map<int64_t, double>> rates;               // tax category -> VAT category -> rate
    std::map<int64_t, std::vector<std::string>> accounts;             // tax category -> sorted account rows
    std::vector<std::string> untouched;                               // Client, Supplier, DocParam, material
};
Snapshot TakeSnapshot(standin::StandinSession& session);

// The snapshot the runs must leave, from the one before them. The sales
// documents that move are found by evaluating the document state in C++.
Snapshot Expected(standin::StandinSession& session, const Snapshot& before, const std::vector<RegimeRun>& runs);

// Every difference, one line each; empty when the snapshots agree.
std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& actual);

}  // namespace qor::tools
