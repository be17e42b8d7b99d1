// The rows of one query of the stand-in, read at once, with a current row
// that Fetch moves forward: what a data set and a locked set both walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_model.h"
#include "standin/odbc_statement.h"
#include "standin/standin_session_base.h"

namespace qor::standin {

class StandinRows {
public:
    // The rows of no query: there is never a current row.
    StandinRows() = default;
    // raiseOnFailure: a failing query throws HostFailure; otherwise the rows
    // remember the failure and Fetch returns non-zero.
    // parameter: one whole number bound to the text's only '?'.
    static StandinRows Read(StandinSessionBase& session, std::string sql, bool raiseOnFailure,
                            std::optional<int64_t> parameter = std::nullopt);

    // The first call moves to the first row, each later one to the next.
    // 0 when the query ran, even when no row is left (AtEnd says so).
    int16_t Fetch();
    int16_t AtEnd() const;
    // Throws HostFailure without a current row or for a column out of range.
    Value FieldValue(int32_t column) const;

    const std::string& sql() const { return sql_; }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const std::vector<std::vector<Value>>& rows() const { return rows_; }

private:
    std::string sql_;
    bool ok_ = false;
    std::string error_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<Value>> rows_;
    // -1 before the first Fetch.
    std::ptrdiff_t current_ = -1;
};

}  // namespace qor::standin
