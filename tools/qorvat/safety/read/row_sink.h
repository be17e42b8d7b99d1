// Where the rows of a large table go when they are not to be held: the
// check and the undo's proof set each row beside the snapshot's as it is
// read, so that the books read now never stand whole beside the snapshot.
#pragma once

#include <cstdint>

#include "safety/snapshot/row_keys.h"
#include "safety/snapshot/row_set.h"

namespace qor::qorvat::safety {

struct TableRows;

class RowSink {
public:
    virtual ~RowSink() = default;
    // Asked of each digested table once it is described: whether its rows
    // come here in place of its RowSet. Only a table read in order of its
    // whole keys is offered.
    virtual bool Takes(const TableRows& table) = 0;
    // Each row of the table taken, its keys strictly rising.
    virtual void Take(int64_t key, const Category& category, const Digest& digest) = 0;
    // After the last row of the table taken.
    virtual void End() = 0;
};

}  // namespace qor::qorvat::safety
