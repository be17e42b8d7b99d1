// A digest of each row's other columns, computed by the server in the very
// statement that reads the row's key and category, so that the check sees a
// change of any column and not only of the category. The forms differ by
// dialect; each converts every column explicitly by its type, never through
// the session's formats, and marks NULL apart from every value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "safety/read/column_forms.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

struct RowDigestPlan {
    // The columns the digest covers, in the table's order.
    std::vector<std::string> covered;
    // The columns left out because no digest can cover them, each with why:
    // "Notes (a large object)".
    std::vector<std::string> notCovered;
    // One expression of the select list that yields the digest as hex text;
    // empty where the server is none whose forms qorvat knows.
    std::string expression;
};

// Every column but the key, the category and those left out by name (in any
// letter case), in the dialect's form: the exact forms, or for formsOf 3
// those a snapshot of that format hashed.
RowDigestPlan PlanRowDigest(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn,
                            const std::string& categoryColumn, const std::vector<std::string>& leftOut,
                            int formsOf = kSnapshotFormat);

}  // namespace qor::qorvat::safety
