// What a read of the books is asked for: the key columns, the columns left
// out of the digests, how large a range is, and where the rows go when a
// check sets them beside a snapshot rather than holding them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "safety/read/column_forms.h"
#include "safety/read/row_sink.h"
#include "safety/read/server_forms.h"
#include "safety/read/table_progress.h"
#include "safety/snapshot/snapshot.h"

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
    // The snapshot format whose forms the books are read with: a check of a
    // snapshot of format 3 computes the digests and reads the tables kept in
    // full as that snapshot did.
    int formsOf = kSnapshotFormat;
    // What the server lets a snapshot hash of a large object; asked by the
    // read of the books itself.
    HashRights rights{};
    // The snapshot's record of how each digested table's columns were
    // covered (table -> its columns), which a check or an undo follows
    // rather than the rights it finds; recorded is false for a snapshot of
    // format 3, which has none.
    bool recorded = false;
    std::map<std::string, std::vector<ColumnCoverage>> coverage{};
};

// The columns to leave out as the configuration names them
// (leave_out.<Table> = Column, Column): table -> names.
std::map<std::string, std::vector<std::string>> LeftOutColumns(const std::map<std::string, std::string>& configured);
// What the snapshot was read with, for reading the same books again.
SnapshotOptions OptionsOf(const Snapshot& snapshot);

}  // namespace qor::qorvat::safety
