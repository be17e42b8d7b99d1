// Reading the books from a database through the stand-in host: the whole
// snapshot in one read-only transaction, the key statement of an item
// change, and the server's checksums alone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/server_identity.h"
#include "safety/check/expected_state.h"
#include "safety/read/keyed_ranges.h"
#include "safety/read/row_sink.h"
#include "safety/read/server_forms.h"
#include "safety/snapshot/snapshot.h"
#include "safety/read/table_progress.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

struct SnapshotOptions {
    // Table -> its key column, where it is not AA.
    std::map<std::string, std::string> keyColumns;
    // The data source and database, to record (never a password).
    std::string target;
    // Table -> the columns to leave out of its rows' digests: those the
    // site's own triggers change. The check and the undo pass the snapshot's.
    std::map<std::string, std::vector<std::string>> leftOut;
    // Told as each table's read begins and after each range of its rows; may be empty.
    ReadProgress progress;
    // How many rows each read of a large table asks for.
    std::size_t rowsPerRange = kRowsPerRange;
    // Takes the rows of the tables it asks for, which are then left empty.
    // With one, the books are read to be set beside a snapshot: the history's
    // documents, the documents' states and the items' groups, which only a
    // snapshot needs, are not read.
    RowSink* sink = nullptr;
};

// The columns to leave out as the configuration names them
// (leave_out.<Table> = Column, Column): table -> names.
std::map<std::string, std::vector<std::string>> LeftOutColumns(const std::map<std::string, std::string>& configured);
// What the snapshot was read with, for reading the same books again.
SnapshotOptions OptionsOf(const Snapshot& snapshot);

using qorvat::ServerProduct;

// Everything a snapshot holds, read in one read-only transaction that is
// rolled back at the end. The session must not be inside a unit of work.
// Throws HostFailure (or std::runtime_error) naming the read that failed.
Snapshot ReadSnapshot(standin::StandinSession& session, const SnapshotOptions& options);

// The same reads inside the transaction the caller holds, which sees its
// own changes: how the undo proves its result before its commit.
Snapshot ReadBooksHere(standin::StandinSession& session, const SnapshotOptions& options);

// The server's own checksum of each of the nine tables (none on a server
// that has no checksum), read outside any transaction of its own.
std::map<std::string, std::string> ReadChecksums(standin::StandinSession& session,
                                                 const std::map<std::string, std::string>& keyColumns = {});

}  // namespace qor::qorvat::safety
