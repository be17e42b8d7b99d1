/*
 * Merges two lists in key order: the rows of a table as they are read and the rows expected of it.
 * Takes must accept a table before Take and End may run, since both use the walk it starts. End
 * stores the result that Compared hands over.
 */
#include "safety/check/compared_as_read.h"

namespace qor::qorvat::safety {

ComparedAsRead::ComparedAsRead(const Snapshot& before, const ExpectedState& expected)
    : before_(before), expected_(expected) {}

bool ComparedAsRead::Takes(const TableRows& table) {
    walking_.reset();
    const TableRows* was = before_.Table(table.table);
    const TableRows* expected = expected_.Table(table.table);
    // A table whose snapshot rows are not of the same form is compared once
    // it is held whole, as ever.
    if (!was || !expected || table.table == kItemTable.name || !table.rows.WholeKeys() || !was->digested ||
        !was->rows.WholeKeys() || !expected->rows.WholeKeys() || was->keyColumn != table.keyColumn ||
        expected->rows.size() != was->rows.size())
        return false;
    walking_.emplace(Walking{*expected, TableWalk(*was, *expected, true, nullptr, nullptr, std::nullopt), 0});
    return true;
}

// With expected keys 3, 5, 9 and rows read 5 and 7, the first call reports 3 gone and 5 found, the
// second 7 unknown, and End 9 gone. Keys must ascend: one that comes after a higher key would
// count as unknown even if expected.
void ComparedAsRead::Take(int64_t key, const Category& category, const Digest& digest) {
    Walking& w = *walking_;
    const RowSet& rows = w.expected.rows;
    while (w.next < rows.size() && rows.NumberAt(w.next) < key) w.walk.Gone(w.next++);
    if (w.next < rows.size() && rows.NumberAt(w.next) == key) w.walk.Found(w.next++, category, &digest);
    else w.walk.Unknown(std::to_string(key), category);
}

void ComparedAsRead::End() {
    Walking& w = *walking_;
    while (w.next < w.expected.rows.size()) w.walk.Gone(w.next++);
    compared_[w.expected.table] = w.walk.Finish(expected_);
    walking_.reset();
}

std::map<std::string, TableComparison> ComparedAsRead::Compared() && { return std::move(compared_); }

}  // namespace qor::qorvat::safety
