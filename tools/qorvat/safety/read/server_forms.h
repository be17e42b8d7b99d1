// The reads of the safety net that differ from one server to another: a
// read-only transaction, the server's clock, and the server's own checksum
// of a table. The rest of what it reads is plain SELECTs in every dialect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/server_kind.h"

namespace qor::qorvat::safety {

using qorvat::ServerKind;
using qorvat::ServerKindOf;
using qorvat::DatabaseNameQuery;

// Sent before the first read: what makes the transaction read only, with one
// consistent view of every table. Empty where the server has no such statement.
std::string ReadOnlyTransactionStatement(ServerKind kind);

// One row, one column: the server's clock in UTC, 2026-12-25T22:14:05.120000Z.
std::string ServerTimeQuery(ServerKind kind);


// One row whose last column is the server's checksum of the table: MariaDB's
// CHECKSUM TABLE, SQL Server's aggregate of BINARY_CHECKSUM, and on Oracle,
// which has no checksum of a whole table, the sum of ORA_HASH over the
// columns given (the key and what a run changes). Empty where the server has none.
std::string ChecksumQuery(ServerKind kind, const std::string& table, const std::vector<std::string>& columns);

// The undo's hold on a category it empties, inside its unit of work: no
// other session may write a row into it until the unit ends. Where the
// server's row locks do not stop inserts (Oracle's FOR UPDATE), the whole
// table is locked first; empty elsewhere.
std::string TableLockStatement(ServerKind kind, const std::string& table);
// "select <what> from <table> where <column> = <category>", read under that
// hold: MariaDB's FOR UPDATE, SQL Server's UPDLOCK and HOLDLOCK; on Oracle
// plain, after TableLockStatement. Other servers get the standard FOR UPDATE.
std::string LockedCategoryQuery(ServerKind kind, const std::string& what, const std::string& table,
                                const std::string& categoryColumn, int64_t category);

// Rows named by the texts of their keys, each bound to a '?': "(AA in
// (?,?))" and, on MariaDB, whose comparison follows the column's collation
// (where 'a' and 'A ' may be equal), for a column of text (bytes) the same
// list again against the column's bytes. Never a comparison as numbers:
// '07' and '7' are two keys. repeats: how many times the keys are bound, in
// order, one list after the other.
struct TextKeyForm {
    std::string text;
    int repeats = 1;
};
TextKeyForm TextKeyCondition(ServerKind kind, const std::string& column, std::size_t keys, bool bytes = true);

// 1 for a sales document (DocHdSal as tbl) that the transfer moves by its
// state, else 0: its condition on the document, without the part about the
// category.
std::string MeetsDocumentCondition();

// A large table is read a range of keys at a time (keyed_ranges.h).
inline constexpr std::size_t kRowsPerRange = 50000;

struct KeyedSelect {
    std::string list;  // the select list, the key first
    std::string from;  // a table, or a parenthesised SELECT with its name
    std::string key;   // the key column, as the list and the order name it
    // Read in ranges only where the key is a whole number by the server's
    // description; any other is read whole, as the server gives it.
    bool wholeKeys = false;
    std::size_t rowsPerRange = kRowsPerRange;
};

// Where the server's forms are not known, or the keys are no whole
// numbers: "select LIST from FROM", read at once.
std::string WholeSelect(const KeyedSelect& select);
// The first range, or (after) the one that follows the key bound to '?',
// beginning with the row of that key again.
std::string RangeSelect(ServerKind kind, const KeyedSelect& select, bool after);


}  // namespace qor::qorvat::safety
