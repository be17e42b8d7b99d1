// A table's column as the snapshot records it, so that a check can tell a
// column added, dropped, renamed or of another type since.
#pragma once

#include <cstdint>
#include <string>

namespace qor::qorvat::safety {

// A column as the driver describes it for "select * from T where 1=0".
struct ColumnType {
    std::string name;
    int16_t sqlType = 0;     // SQL_INTEGER, SQL_WVARCHAR, ...
    std::string typeName;    // the server's own name: "decimal", "DATE", "timestamp"
    int16_t scale = 0;
    bool operator==(const ColumnType&) const = default;
};

}  // namespace qor::qorvat::safety
