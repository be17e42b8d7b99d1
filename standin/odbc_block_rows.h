// A result read a block of rows at a time into buffers bound by column: a
// keyed range of a company's table is 50000 rows, and a call into the driver
// per cell, each converting its text anew, cost more than the server's own
// work on them. Only a result whose every column has a known, bounded width
// is read so; any other is read cell by cell.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "standin/odbc_api.h"
#include "standin/odbc_statement.h"

namespace qor::standin {

// Bytes as the safety net and the reports name them: two lower-case hex
// digits each. How both reads give a binary column, which is no text.
std::string HexOfBytes(const unsigned char* bytes, std::size_t count);
bool IsBinary(const ColumnInfo& column);

// Whether the columns can be bound: numbers of either kind, and texts whose
// width the driver described, up to a size a block can hold.
bool CanReadInBlocks(const std::vector<ColumnInfo>& columns);

// Every row of the statement's result, in order, each cell as the
// cell-by-cell read gives it. None, before anything is fetched, when the
// driver takes no block of rows. Throws HostFailure naming the failure, and
// for a text longer than the driver described its column.
std::optional<std::vector<std::vector<Value>>> ReadRowsInBlocks(SQLHSTMT statement,
                                                                const std::vector<ColumnInfo>& columns);

}  // namespace qor::standin
