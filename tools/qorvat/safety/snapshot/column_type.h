// A table's column as the snapshot records it, so that a check can tell a
// column added, dropped, renamed or of another type since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace qor::qorvat::safety {

// A column as the driver describes it for "select * from T where 1=0".
struct ColumnType {
    ColumnType() = default;
    ColumnType(std::string name, int16_t sqlType, std::string typeName, int16_t scale,
               std::optional<uint64_t> size = std::nullopt)
        : name(std::move(name)), sqlType(sqlType), typeName(std::move(typeName)), scale(scale), size(size) {}

    std::string name;
    int16_t sqlType = 0;     // SQL_INTEGER, SQL_WVARCHAR, ...
    std::string typeName;    // the server's own name: "decimal", "DATE", "timestamp"
    int16_t scale = 0;
    // The width the driver gives, where it gives one: SQL Server describes a
    // (n)varchar(max) or varbinary(max) as its short kin of width 0, and
    // only the width tells the two apart. Never written to the snapshot,
    // whose record of each column's coverage says what the width decided,
    // and so no part of what makes a column the same one.
    std::optional<uint64_t> size;
    bool operator==(const ColumnType& other) const {
        return name == other.name && sqlType == other.sqlType && typeName == other.typeName && scale == other.scale;
    }
};

}  // namespace qor::qorvat::safety
