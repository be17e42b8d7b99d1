// How each column of a table is turned into a text or bytes that the server
// computes and that round-trip: no two values a column can hold give the
// same form. The row digest hashes these forms, and the tables kept in full
// are read through them, so that the check, the undo and the snapshot see
// one value the same way and two values apart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "safety/snapshot/column_coverage.h"
#include "safety/snapshot/column_type.h"

namespace qor::qorvat::safety {

enum class ColumnClass {
    Integer,
    Bit,
    Decimal,
    Money,  // SQL Server's money and smallmoney: four decimals, which its default style drops to two
    Float,
    Text,
    FixedText,  // CHAR: a server may pad it on reading
    Binary,
    Date,
    Time,
    Timestamp,
    Instant,      // a point in time whose text depends on the session's zone
    ZonedTime,    // a time written with its own offset or region, which is part of the value
    Interval,     // Oracle's INTERVAL types: signed, and longer than a day
    LargeObject,  // hashed apart where the server can (LargeObjectHash)
    RowVersion,   // not covered: the server changes it with every write
    Unknown,      // not covered: a type with no exact conversion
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

// The column (quoted) in the form the digest hashes; none where the class
// has no exact form on that server. For the dialects that hash a column's
// own bytes (text and binary on SQL Server and Oracle) the column itself.
std::optional<std::string> ExactForm(ServerKind kind, ColumnClass c, const std::string& column, const ColumnType& type);

// The form a snapshot of format 3 hashed, where it differs (a FLOAT's six
// digits, SQL Server's milliseconds of a time); a check of such a snapshot
// computes the digests as it did, or every row of those columns would differ.
std::optional<std::string> Format3Form(ServerKind kind, ColumnClass c, const std::string& column,
                                       const ColumnType& type);

// The column as a table kept in full reads it: a number, a time or a date
// as its exact form, a text as the driver gives it. floatBytes: the form
// gives the big-endian bytes of an IEEE float, which the reader writes as
// its shortest text that reads back the same (FloatTextOfBytes).
struct CellForm {
    std::string expression;
    bool floatBytes = false;
};
CellForm FullReadForm(ServerKind kind, const ColumnType& type);

// What the server lets a snapshot hash of a large object, asked once per
// snapshot (HashRightsQuery): SQL Server's HASHBYTES takes more than 8000
// bytes only from 2016 (major version 13) on; Oracle's DBMS_CRYPTO only
// where the user may execute it. MariaDB's md5 is everyone's.
struct HashRights {
    bool largeObjects = false;
};
// One row, one column: on SQL Server its major version, on Oracle how many
// DBMS_CRYPTO.HASH the user may execute; empty where there is nothing to ask.
std::string HashRightsQuery(ServerKind kind);
// The rights that answer says.
HashRights HashRightsOf(ServerKind kind, const std::string& answer);

// The column (quoted) hashed apart, as the hex text of its MD5, where the
// server can hash one of its type whole; none where it cannot: a LONG, an
// NCLOB (DBMS_CRYPTO has no form for it), or lacking the right.
std::optional<std::string> LargeObjectHash(ServerKind kind, const std::string& column, const ColumnType& type,
                                           const HashRights& rights);
// Why LargeObjectHash gives none for the column, in the report's words.
std::string WhyLargeObjectNotHashed(ServerKind kind, const ColumnType& type);

// "3FB999999999999A" (8 bytes) or 4 bytes of a single, big-endian, as the
// shortest decimal text that reads back as the same binary number:
// "0.1", "0.10000000000000002". None for any other text.
std::optional<std::string> FloatTextOfBytes(const std::string& hex);

}  // namespace qor::qorvat::safety
