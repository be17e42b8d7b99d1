// The runs the journal records after the checked run on the same books, each
// with what its statements touched: beside a row that differs, only a run
// that wrote that table in one of the row's categories is a possible cause,
// and a list of every later run beside every row hides the one that matters.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/check/run_claim.h"
#include "safety/check/statement_steps.h"
#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

struct LaterRun {
    // As Described names it.
    std::string described;
    // Its number in the journal; 0 when not known.
    int number = 0;
    // Its statements read as steps; none: its record lists no statements we
    // can read, and it may have touched any row.
    std::optional<std::vector<StatementStep>> steps;

    LaterRun(std::string described, std::optional<std::vector<StatementStep>> steps = std::nullopt)
        : described(std::move(described)), steps(std::move(steps)) {}

    // Whether a statement of the run may have written a row of table that the
    // run checked expects in one category and the books hold in another.
    bool Touches(const std::string& table, const Category& expected, const Category& found) const;
};

// The record read for its statements; described as the reports name it.
LaterRun LaterRunOf(const JournalRun& run, std::string described);

}  // namespace qor::qorvat::safety
