#include "safety/run_check.h"

namespace qor::companion::safety {

RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems) {
    RunCheck check;
    check.run = run;
    if (!selectedItems && run.ran && ChoseItemsByStatement(run))
        check.statementItems = StatementItems(before, run, found);
    check.expected = ExpectedAfter(before, run, selectedItems ? selectedItems : check.statementItems);
    check.found = std::move(found);
    check.comparison = Compare(before, check.expected, check.found);
    return check;
}

}  // namespace qor::companion::safety
