/*
 * Gathers the keys of the items a report must name and builds an item's label from its key, code
 * and name. ItemsOfTheRun supplies the run's own items, and ItemsTheReportLists adds the rows that
 * differ or came later.
 */
#include "safety/report/item_names.h"

namespace qor::qorvat::safety {

KeySet ItemsOfTheRun(const Snapshot& before, const CheckedRun& check) {
    // A recorded choice is final, even an empty one, and the key list is then not consulted.
    if (check.statementItems) return *check.statementItems;
    KeySet keys;
    if (check.run.kind != RunKind::Items) return keys;
    if (const std::optional<KeySet> listed = KeysOfList(check.run.keys)) keys = *listed;
    // The members of a listed group move with it, and are the run's as much.
    const TableRows* was = before.Table(kItemTable.name);
    const TableRows* must = check.expected.Table(kItemTable.name);
    if (was && must)
        must->rows.ForEachKey([&](std::size_t at, const Key& key) {
            // Moved means the category in the snapshot differs from the expected one. An item the
            // snapshot lacks has no old category to compare and is passed over.
            if (const auto old = was->rows.Find(key); old && was->rows.CategoryAt(*old) != must->rows.CategoryAt(at))
                keys.insert(key);
        });
    return keys;
}

KeySet ItemsTheReportLists(const Snapshot& before, const CheckedRun& check) {
    KeySet keys = ItemsOfTheRun(before, check);
    if (const TableComparison* items = check.comparison.Table(kItemTable.name)) {
        for (const RowDifference& d : items->differences)
            if (!d.key.empty()) keys.insert(d.key);
        for (const KeyedRow& row : items->later) keys.insert(row.key);
    }
    return keys;
}

std::string ItemLabel(const ItemNames& names, const Key& key) {
    const auto found = names.found.find(key);
    if (found == names.found.end()) return key;
    std::string label = key;
    for (const std::string* part : {&found->second.code, &found->second.name})
        if (!part->empty()) label += " " + *part;
    return label;
}

}  // namespace qor::qorvat::safety
