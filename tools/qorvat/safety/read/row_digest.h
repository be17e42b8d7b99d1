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
    // How each of those columns was covered, or not, in the table's order:
    // what the snapshot records for the check and the undo to follow.
    std::vector<ColumnCoverage> coverage;
    // One expression of the select list that yields the digest as hex text;
    // empty where the server is none whose forms qorvat knows.
    std::string expression;
};

// What decides each column's form besides its type.
struct DigestRules {
    // The snapshot format whose forms are used: for 3 those it hashed,
    // which left every large object out.
    int formsOf = kSnapshotFormat;
    // What a snapshot may hash of a large object on this server.
    HashRights rights;
    // The snapshot's record: a column named there is covered as it says,
    // whatever the rights now, so that a right granted or taken since
    // changes no digest. A column it does not name (added since) is
    // planned by the type and the rights. None: no record to follow.
    const std::vector<ColumnCoverage>* recorded = nullptr;
};

// Every column but the key, the category and those left out by name (in any
// letter case), in the dialect's form.
RowDigestPlan PlanRowDigest(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn,
                            const std::string& categoryColumn, const std::vector<std::string>& leftOut,
                            const DigestRules& rules = {});

}  // namespace qor::qorvat::safety
