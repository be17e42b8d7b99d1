// What the books looked like just before a run: every row's key and
// category, what decides the transfer's moves, the rate and posting-model
// rows in full, the items, and the server's own checksums. Taken in one
// read-only transaction by qorvat snapshot; the check and the undo of a run
// work from it.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "safety/snapshot/column_coverage.h"
#include "safety/snapshot/column_type.h"
#include "safety/snapshot/document_links.h"
#include "safety/snapshot/row_keys.h"
#include "safety/snapshot/row_set.h"

namespace qor::qorvat::safety {

inline constexpr int kSnapshotFormat = 4;
// The oldest format still read, so that a run snapshotted before the
// upgrade can still be checked and undone: its digests and full rows are
// read again with the forms it was written with, and it names no server.
inline constexpr int kOldestSnapshotFormat = 3;

// The key and category of every row of one table.
struct TableRows {
    std::string table;
    std::string keyColumn = kDefaultKeyColumn;
    std::string categoryColumn;
    // Every row's key and category, and its digest where the table is digested.
    RowSet rows;
    // Every column as the server described it when the rows were read.
    std::vector<ColumnType> columns;
    // Columns left out of the digest: by the configuration (those a site's
    // own triggers change), and those no digest can cover, each with why.
    std::vector<std::string> leftOut;
    std::vector<std::string> notCovered;
    // InvVat and APMdlAcs (format 4): column -> the literal default that a
    // copy of the run's holds there, for each column it takes from no source
    // row; the others are in notCovered, as not covered on the copies.
    std::map<std::string, Cell> copyDefaults;
    // Whether the rows carry the server's digest of their other columns:
    // all tables but InvVat and APMdlAcs, which are kept in full.
    bool digested = false;
    // Of a digested table, how the digest covered each column but the key,
    // the category and those left out, in the table's order: what the check
    // and the undo compute the digests by (format 4 on).
    std::vector<ColumnCoverage> coverage{};
};

struct ItemRow {
    Category vatCategory;
    // The group head the item belongs to (material.grguideaa); none for NULL.
    Cell groupKey;
    // material.GrGuide: 1 marks a group head.
    Cell groupGuide;
};

struct Snapshot {
    int format = kSnapshotFormat;
    // The server's clock, UTC, ISO 8601 with a Z: 2026-12-25T22:14:05.120000Z.
    std::string serverTime;
    // The data source and database, never a password.
    std::string target;
    // The database as the server names it for the session (MariaDB's
    // database()), whatever the connection string says.
    std::string database;
    // The server as it names itself (ServerNameQuery), or as the
    // configuration's server_name names it; empty in a format-3 file, which
    // names none, and for a server that gives no name.
    std::string server;
    int32_t databaseKind = 0;
    // The server's product as the driver names it (MariaDB, Microsoft SQL Server, Oracle).
    std::string serverProduct;
    // The host's tax categories: the non-empty entries of its list, a code its position.
    std::vector<std::string> taxCategories;
    // The host's names of the items' VAT categories, as the tax categories;
    // empty in a file written before they were kept.
    std::vector<std::string> vatCategories;

    // The eight tables that carry a tax category, in the engine's order, then material.
    std::vector<TableRows> tables;
    // HistDocHdSal key -> its DocumentAA.
    DocumentLinks historyDocuments;
    // The DocHdSal rows whose document state the transfer moves (the
    // condition without its part about the category).
    RowSet documentsMeetingCondition;
    // InvVat and APMdlAcs in full, by key.
    KeyMap<FullRow> rateRows;
    // The digits after the point of InvVat.VATVal, as the driver described
    // the column when the rows were read from the server; none when it is
    // no exact decimal, or the rows came from a file.
    std::optional<int> rateScale;
    KeyMap<FullRow> postingRows;
    KeyMap<ItemRow> items;
    // Table -> the server's own checksum of it, as the server wrote it; a
    // table is absent when the server has no checksum to give.
    std::map<std::string, std::string> checksums;

    // The SHA-256 of every byte of the file it was read from, as the journal
    // records a snapshot; empty for one not read from a file.
    std::string fileSha256;

    // nullptr when the snapshot has no such table.
    const TableRows* Table(const std::string& name) const;
    TableRows* Table(const std::string& name);
    // The key column per table, as the snapshot was taken with.
    std::map<std::string, std::string> KeyColumns() const;
};

// The snapshot file: one JSON object, UTF-8, whose last field "sha256" is
// the SHA-256 of every byte before that field's ",\n", so that a cut or
// edited file is known. docs/SNAPSHOT-FORMAT.md describes the whole form.
std::string SnapshotToJson(const Snapshot& snapshot);
// Returns the SHA-256 of every byte written, its own digest included.
std::string WriteSnapshot(const Snapshot& snapshot, std::ostream& out);
// Throws std::runtime_error saying what is wrong with the text: a digest
// that does not match, a format this qorvat does not read.
Snapshot SnapshotFromJson(const std::string& text);
// The same of a file's bytes, read twice, never whole in memory: once to
// prove its own digest, then field by field, the bytes hashed again as they
// pass. The stream must be able to go back to its start.
Snapshot SnapshotFromStream(std::istream& file);
// Both throw std::runtime_error naming the file. SaveSnapshot returns the
// SHA-256 of the file's bytes, as the journal records it.
std::string SaveSnapshot(const Snapshot& snapshot, const std::string& path);
Snapshot LoadSnapshot(const std::string& path);
// Whether the file begins as every snapshot does, whole or cut: what
// qorvat snapshot asks before it writes over a file, which a company's
// snapshot of a gigabyte would take long to read whole.
bool BeginsAsSnapshot(const std::string& path);

}  // namespace qor::qorvat::safety
