/*
 * Narrows the undo of an item change whose record names no items to the keys given with --items.
 * The first function turns a bad or absent choice into refusals; the second edits the undo's
 * inputs and the check's result in place, so that the items left out are neither moved nor missed.
 * ExecuteUndo plans only after both have run.
 */
#include "undo/named_items.h"

#include "base/shown_number.h"
#include "safety/check/comparison.h"
#include "safety/check/statement_steps.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::undo {

std::vector<std::string> NamedItemsRefusals(const std::set<std::string>& named, const safety::CheckedRun& check, int run) {
    const std::string number = std::to_string(run);
    // An absent list and an empty one differ: absent, any --items is refused; empty, each named
    // key is refused against "none".
    if (!check.statementItems) {
        if (named.empty()) return {};
        return {"--items is for an item change that chose its items by a statement and recorded none; run " + number +
                " is no such run, and its own record says what it changed"};
    }
    const std::vector<std::string> listed(check.statementItems->begin(), check.statementItems->end());
    const std::string list = listed.empty() ? std::string("none") : ShownList(listed);
    // Where the rows show no item moved as the statement would, there is no guess to take on its word.
    if (named.empty() && listed.empty()) return {};
    if (named.empty())
        return {"run " + number + " chose its items by a statement and recorded none of them; the check takes as its "
                "the items that moved as it would have moved them since the snapshot (" + list +
                "), and a change by hand would pass as the run's: name the ones to take back with --items K,K"};
    std::vector<std::string> refusals;
    // Each wrong key gets its own refusal: with 4 and 7 listed, naming 7 and 9 refuses only 9.
    for (const std::string& key : named)
        if (!check.statementItems->count(key))
            refusals.push_back("--items names " + key + ", which is not among the items the check lists as run " + number +
                               "'s (" + list + ")");
    return refusals;
}

// The caller must have tested check.statementItems, which is dereferenced here unchecked.
std::vector<std::string> LeaveUnnamedItems(UndoInputs& inputs, safety::CheckedRun& check,
                                           const std::set<std::string>& named) {
    std::vector<std::string> left;
    safety::TableComparison* compared = nullptr;
    for (safety::TableComparison& t : check.comparison.tables)
        if (safety::SameTable(t.table, safety::kItemTable.name)) compared = &t;
    for (CategoryRows& t : inputs.tables) {
        if (!safety::SameTable(t.table, safety::kItemTable.name)) continue;
        for (const safety::Key& key : *check.statementItems) {
            if (named.count(key)) continue;
            const std::optional<int64_t> number = t.names.NumberOf(key);
            if (!number) continue;
            const auto now = t.now.find(*number);
            // An item gone from the table keeps its snapshot entry, so the planner still refuses
            // it as gone.
            if (now == t.now.end()) continue;
            const Category category = now->second;
            // With 1 in the snapshot and 3 now, this makes both 3, and the planner's Moves finds
            // no difference to update.
            t.before[*number] = category;
            if (compared) {
                safety::RowDifference d;
                d.key = key;
                d.expected = d.found = category ? safety::Category(static_cast<int32_t>(*category)) : safety::Category();
                d.detail = "not named by --items";
                d.bearing = safety::Bearing::ChangedSince;
                compared->differences.push_back(std::move(d));
            }
            // ExecuteUndo gathers the check's differences before this call, so the one added above
            // is not reported twice.
            left.push_back(key + " (not named by --items)");
        }
    }
    return left;
}

}  // namespace qor::qorvat::undo
