// A digest of each row's other columns, computed by the server in the very
// statement that reads the row's key and category, so that the check sees a
// change of any column and not only of the category. The forms differ by
// dialect; each converts every column explicitly by its type, never through
// the session's formats, and marks NULL apart from every value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "safety/snapshot/column_type.h"

namespace qor::qorvat::safety {

enum class ColumnClass {
    Integer,
    Bit,
    Decimal,
    Float,
    Text,
    FixedText,  // CHAR: a server may pad it on reading
    Binary,
    Date,
    Time,
    Timestamp,
    Instant,      // a point in time whose text depends on the session's zone
    LargeObject,  // not covered: no dialect hashes one in a plain SELECT
    RowVersion,   // not covered: the server changes it with every write
    Unknown,      // not covered: a type the digest has no explicit conversion for
};

ColumnClass ClassOf(ServerKind kind, const ColumnType& column);
// A column whose values are whole numbers by the driver's description: of
// an integer type, or on Oracle, which describes every NUMBER as a decimal,
// one of scale 0.
bool IsWholeNumberColumn(ServerKind kind, const ColumnType& column);
// The key column so named (in any letter case) is one such.
bool HasWholeKeys(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn);

// A column name as the dialect quotes it, whatever the session's settings.
std::string QuotedName(ServerKind kind, const std::string& name);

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
// letter case), in the dialect's form.
RowDigestPlan PlanRowDigest(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn,
                            const std::string& categoryColumn, const std::vector<std::string>& leftOut);

}  // namespace qor::qorvat::safety
