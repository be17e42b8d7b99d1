/*
 * Works out the state a run must have left, compares it with the books found, and adds the
 * record's own contradictions to the comparison's problems.
 */
#include "safety/run_check.h"

#include "safety/claim_agreement.h"

namespace qor::companion::safety {

RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems) {
    RunCheck check;
    check.run = run;
    // Items handed in by the caller take precedence over those inferred from the statement.
    if (!selectedItems && run.ran && ChoseItemsByStatement(run))
        check.statementItems = StatementItems(before, run, found);
    check.expected = ExpectedAfter(before, run, selectedItems ? selectedItems : check.statementItems);
    // Moved only now, since StatementItems above still reads found; from here on check.found is
    // the one to use.
    check.found = std::move(found);
    check.comparison = Compare(before, check.expected, check.found);
    // A record whose parts disagree proves nothing, however the rows look.
    for (std::string& disagreement : Disagreements(run, check.expected))
        check.comparison.problems.push_back(std::move(disagreement));
    return check;
}

}  // namespace qor::companion::safety
