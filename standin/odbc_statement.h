// One statement handle on a connection: run a text directly or with its
// parameters bound, then read its row count or its rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "standin/odbc_connection.h"
#include "standin/odbc_diagnostics.h"

namespace qor::standin {

// How a column is read back into a Value.
enum class ColumnKind { Integer, Number, Text };

struct ColumnInfo {
    std::string name;
    ColumnKind kind;
    // As the driver describes the column: its SQL type code (SQL_INTEGER,
    // SQL_WVARCHAR, ...), the server's own name for its type, and the digits
    // after the point of a decimal.
    int16_t sqlType = 0;
    std::string typeName;
    int16_t scale = 0;
    // The scale of an exact decimal column (DECIMAL, NUMERIC) only; none for
    // any other type, whose scale says nothing of how its values are written.
    std::optional<int> decimalScale;
    // The column's width as the driver describes it (characters of a text);
    // 0 when it gives none.
    uint64_t size = 0;
};

class OdbcStatement {
public:
    explicit OdbcStatement(const OdbcConnection& connection);

    // Both return false when the driver reports a failure; Diagnostics() then
    // says why. An update that touches no row succeeds.
    bool ExecuteDirect(const std::string& sql);
    bool ExecuteWithDouble(const std::string& sql, double parameter);
    // Each '?' in order: a whole number bound as a 64-bit integer, with
    // every digit; any other number as a double; a text as the wide
    // characters of its UTF-8, so that a key's text reaches the server as
    // it is and never as part of the statement's own text.
    bool ExecuteWithParameters(const std::string& sql, const std::vector<Value>& parameters);
    // The same with one whole number.
    bool ExecuteWithWholeNumber(const std::string& sql, int64_t parameter);

    // The rows the last statement changed; -1 when the driver cannot tell.
    int64_t RowCount();
    OdbcDiagnostics Diagnostics() const { return ReadDiagnostics(SQL_HANDLE_STMT, stmt_.get()); }

    // The result set of the last statement, every row at once. Throws HostFailure.
    std::vector<ColumnInfo> Columns();
    std::vector<std::vector<Value>> ReadAllRows(const std::vector<ColumnInfo>& columns);

private:
    Value ReadColumn(SQLUSMALLINT column, const ColumnInfo& info);
    Value ReadBytes(SQLUSMALLINT column);
    SQLRETURN Execute(std::vector<SQLWCHAR>& text);
    [[noreturn]] void Fail(const std::string& what) const;

    const OdbcConnection& connection_;
    OdbcHandle stmt_;
    // What the parameters are bound to: must outlive the SQLExecute that reads them.
    std::vector<double> boundNumbers_;
    std::vector<SQLBIGINT> boundWholeNumbers_;
    std::vector<std::vector<SQLWCHAR>> boundTexts_;
    std::vector<SQLLEN> boundLengths_;
};

}  // namespace qor::standin
