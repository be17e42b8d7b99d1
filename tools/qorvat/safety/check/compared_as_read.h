// The large tables of the books set beside the snapshot's rows and the
// state the run must have left while they are read, range by range in key
// order: only the counts and the rows that differ are kept, never the rows
// read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "safety/check/expected_state.h"
#include "safety/check/table_walk.h"
#include "safety/read/row_sink.h"

namespace qor::qorvat::safety {

class ComparedAsRead final : public RowSink {
public:
    // Both must outlive the reads. The items are not taken: the report
    // names them as they are now, and an item change that a statement chose
    // knows its items only once they are read.
    ComparedAsRead(const Snapshot& before, const ExpectedState& expected);

    bool Takes(const TableRows& table) override;
    void Take(int64_t key, const Category& category, const Digest& digest) override;
    void End() override;

    // Table -> its comparison, of the tables taken and read to their end.
    std::map<std::string, TableComparison> Compared() &&;

private:
    struct Walking {
        const TableRows& expected;
        TableWalk walk;
        std::size_t next = 0;  // the first of the snapshot's rows not passed yet
    };

    const Snapshot& before_;
    const ExpectedState& expected_;
    std::optional<Walking> walking_;
    std::map<std::string, TableComparison> compared_;
};

}  // namespace qor::qorvat::safety
