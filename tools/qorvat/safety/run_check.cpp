#include "safety/run_check.h"

namespace qor::companion::safety {

RunCheck CheckRunOn(const Snapshot& before, const RunClaim& run, Snapshot found,
                    const std::optional<KeySet>& selectedItems) {
    RunCheck check;
    check.run = run;
    check.expected = ExpectedAfter(before, run, selectedItems);
    check.found = std::move(found);
    check.comparison = Compare(before, check.expected, check.found);
    return check;
}

}  // namespace qor::companion::safety
