/*
 * Runs SQL on one statement handle, with or without parameters, and reads the result back as
 * Values. The Execute methods bind values into member arrays and hand the text to the driver
 * through Execute, which marks the statement as running on its connection. After a success,
 * Columns describes the result and ReadAllRows takes that description, trying the block read first
 * and falling back to SQLFetch with ReadColumn for each cell. Execution failures come back as
 * false with the diagnostics still on the handle, while failures in describing or reading throw.
 */
#include "standin/odbc_statement.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "host/host_model.h"
#include "standin/odbc_block_rows.h"
#include "standin/utf16.h"

namespace qor::standin {
namespace {

// ODBC 3 answers SQL_NO_DATA when an update or delete matched no row, which SQL_SUCCEEDED alone
// would count as a failure.
bool Succeeded(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }

// Any type not listed, dates and binary among them, becomes Text. IsBinary later picks the binary
// ones out by type code.
ColumnKind KindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return ColumnKind::Integer;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return ColumnKind::Number;
        default:
            return ColumnKind::Text;
    }
}

// The whole number a value holds as one; none for a double, a boolean or
// any other, which are bound as doubles as the host binds its rates.
std::optional<int64_t> WholeNumberIn(const Value& value) {
    // Decided by the type held, not by the number: a double of 3.0 gives none although it is
    // whole.
    return value.visit([](const auto& held) -> std::optional<int64_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, int64_t>) return held;
        else return std::nullopt;
    });
}

}  // namespace

// The connection is kept by reference, so it must outlive the statement.
OdbcStatement::OdbcStatement(const OdbcConnection& connection)
    : connection_(connection), stmt_(SQL_HANDLE_STMT, connection.handle()) {}

// SQL_NTS makes the driver look for the end of the text, so it must carry the terminator ToSqlWide
// adds.
SQLRETURN OdbcStatement::Execute(std::vector<SQLWCHAR>& text) {
    // Marked as running while the driver has it, so that another thread may cancel it.
    connection_.MarkRunning(stmt_.get());
    const SQLRETURN rc = SQLExecDirectW(stmt_.get(), text.data(), SQL_NTS);
    // Cleared whatever the outcome. Fetching happens after this, so CancelRunning does not reach a
    // statement whose rows are being read.
    connection_.MarkRunning(SQL_NULL_HSTMT);
    return rc;
}

void OdbcStatement::Fail(const std::string& what) const {
    throw HostFailure(what + ": " + Diagnostics().text);
}

bool OdbcStatement::ExecuteDirect(const std::string& sql) {
    std::vector<SQLWCHAR> text = ToSqlWide(sql);
    return Succeeded(Execute(text));
}

bool OdbcStatement::ExecuteWithDouble(const std::string& sql, double parameter) {
    return ExecuteWithParameters(sql, {Value(parameter)});
}

bool OdbcStatement::ExecuteWithParameters(const std::string& sql, const std::vector<Value>& parameters) {
    // Bound before a direct execution rather than prepared and then executed:
    // the driver sends the statement and its values together, in one exchange.
    std::vector<SQLWCHAR> text = ToSqlWide(sql);
    // All four arrays get their full size before the first bind. SQLBindParameter stores addresses
    // that the driver reads only at execution, so growing an array in the loop would leave earlier
    // parameters pointing at freed memory. A parameter uses the slot of its own index, and its
    // slots in the other arrays stay idle.
    boundNumbers_.assign(parameters.size(), 0.0);
    boundWholeNumbers_.assign(parameters.size(), 0);
    boundTexts_.assign(parameters.size(), {});
    boundLengths_.assign(parameters.size(), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_ERROR;
        if (parameters[i].isText()) {
            boundTexts_[i] = ToSqlWide(parameters[i].asText());
            // The terminator is not part of the value: "abc" is held as 4 units, counts 3
            // characters and, with a two-byte SQLWCHAR, has a length of 6 bytes.
            const std::size_t characters = boundTexts_[i].size() - 1;
            boundLengths_[i] = static_cast<SQLLEN>(characters * sizeof(SQLWCHAR));
            // An empty text is declared with size 1, since a driver may reject a size of 0. Its
            // length cell still says 0 bytes, so it arrives empty.
            rc = SQLBindParameter(stmt_.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  std::max<SQLULEN>(characters, 1), 0, boundTexts_[i].data(), boundLengths_[i],
                                  &boundLengths_[i]);
        } else if (const std::optional<int64_t> whole = WholeNumberIn(parameters[i])) {
            // A key bound as a double would lose its last digits past 2^53.
            boundWholeNumbers_[i] = *whole;
            rc = SQLBindParameter(stmt_.get(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                  &boundWholeNumbers_[i], 0, nullptr);
        } else {
            boundNumbers_[i] = parameters[i].asDouble();
            rc = SQLBindParameter(stmt_.get(), number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &boundNumbers_[i], 0, nullptr);
        }
        // Nothing has been executed yet, and no further call is made on the handle, so
        // Diagnostics() still explains the failed bind.
        if (!Succeeded(rc)) return false;
    }
    return Succeeded(Execute(text));
}

bool OdbcStatement::ExecuteWithWholeNumber(const std::string& sql, int64_t parameter) {
    return ExecuteWithParameters(sql, {Value(parameter)});
}

// -1 can also come from the driver itself, when it has no count for the statement.
int64_t OdbcStatement::RowCount() {
    SQLLEN count = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt_.get(), &count))) return -1;
    return static_cast<int64_t>(count);
}

// Call after a successful execution. A statement without a result set gives an empty list, not a
// failure.
std::vector<ColumnInfo> OdbcStatement::Columns() {
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_.get(), &count))) Fail("cannot count the result columns");
    std::vector<ColumnInfo> columns;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        std::array<SQLWCHAR, 256> name{};
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_.get(), c, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                           &nameLength, &type, &size, &scale, &nullable)))
            Fail("cannot describe a result column");
        // The driver reports the full length even when it cut the name: 300 is brought down to the
        // 255 units the buffer holds besides its terminator.
        const std::size_t given = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)),
                                                        name.size() - 1);
        // Twice the room the driver is told of: some take the length in
        // characters where ODBC says bytes, and fill all of it.
        constexpr std::size_t kTypeNameUnits = 128;
        std::array<SQLWCHAR, 2 * kTypeNameUnits> typeName{};
        SQLSMALLINT typeNameBytes = 0;
        SQLLEN unusedNumber = 0;  // some drivers write it whatever the attribute
        std::string typeText;
        // The type name is optional: if the driver cannot give it, typeText stays empty and the
        // column is still listed.
        if (SQL_SUCCEEDED(SQLColAttributeW(stmt_.get(), c, SQL_DESC_TYPE_NAME, typeName.data(),
                                           static_cast<SQLSMALLINT>(kTypeNameUnits * sizeof(SQLWCHAR)), &typeNameBytes,
                                           &unusedNumber))) {
            const std::size_t units = std::min<std::size_t>(
                static_cast<std::size_t>(std::max<SQLSMALLINT>(typeNameBytes, 0)) / sizeof(SQLWCHAR), kTypeNameUnits - 1);
            typeText = FromSqlWide(typeName.data(), SqlWideLength(typeName.data(), units));
        }
        const bool exact = type == SQL_DECIMAL || type == SQL_NUMERIC;
        columns.push_back({FromSqlWide(name.data(), SqlWideLength(name.data(), given)), KindOf(type), type,
                           std::move(typeText), scale, exact ? std::optional<int>(scale) : std::nullopt,
                           static_cast<uint64_t>(size)});
    }
    return columns;
}

// The columns must describe the current result in its own order, since position c is read as
// column c + 1. When the block read gives none, no row has been taken, and the loop below starts
// at the first.
std::vector<std::vector<Value>> OdbcStatement::ReadAllRows(const std::vector<ColumnInfo>& columns) {
    if (CanReadInBlocks(columns))
        if (std::optional<std::vector<std::vector<Value>>> rows = ReadRowsInBlocks(stmt_.get(), columns)) return *std::move(rows);
    std::vector<std::vector<Value>> rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt_.get());
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail("cannot fetch a row");
        std::vector<Value> row;
        row.reserve(columns.size());
        // Read from left to right, as many drivers let SQLGetData move only forward through a row.
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.push_back(ReadColumn(static_cast<SQLUSMALLINT>(c + 1), columns[c]));
        rows.push_back(std::move(row));
    }
    return rows;
}

// SQLGetData continues where the last call stopped: 1300 bytes arrive as 512, 512 and 276. Each
// byte becomes two digits by itself, so the pieces can be converted separately and joined.
Value OdbcStatement::ReadBytes(SQLUSMALLINT column) {
    std::array<unsigned char, 512> buffer{};
    std::string hex;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt_.get(), column, SQL_C_BINARY, buffer.data(), sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail("cannot read a binary column");
        if (indicator == SQL_NULL_DATA) return Value::null();
        // The indicator tells what was left before this call, 1300 and then 788 in that example,
        // so a larger number than the buffer means a full buffer.
        const std::size_t count = (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > buffer.size())
                                      ? buffer.size()
                                      : static_cast<std::size_t>(indicator);
        hex += HexOfBytes(buffer.data(), count);
        // A cut piece returns SQL_SUCCESS_WITH_INFO, so plain success marks the last one.
        if (rc == SQL_SUCCESS) break;
    }
    return Value(hex);
}

// The binary test must precede the kind, which would send such a column through the text
// conversion.
Value OdbcStatement::ReadColumn(SQLUSMALLINT column, const ColumnInfo& info) {
    if (IsBinary(info)) return ReadBytes(column);
    const ColumnKind kind = info.kind;
    SQLLEN indicator = 0;
    if (kind == ColumnKind::Integer) {
        SQLBIGINT number = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_.get(), column, SQL_C_SBIGINT, &number, sizeof number, &indicator)))
            Fail("cannot read an integer column");
        // For a null the number stays 0, and only the indicator tells it from a real zero.
        return indicator == SQL_NULL_DATA ? Value::null() : Value(static_cast<int64_t>(number));
    }
    if (kind == ColumnKind::Number) {
        double number = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt_.get(), column, SQL_C_DOUBLE, &number, sizeof number, &indicator)))
            Fail("cannot read a numeric column");
        return indicator == SQL_NULL_DATA ? Value::null() : Value(number);
    }
    // Text comes in pieces; each piece but the last fills the buffer less its terminator.
    std::array<SQLWCHAR, 512> buffer{};
    // Pieces are collected as UTF-16 and converted once at the end, because a surrogate pair may
    // be split between two of them.
    std::u16string text;
    for (;;) {
        const SQLRETURN rc = SQLGetData(stmt_.get(), column, SQL_C_WCHAR, buffer.data(), sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail("cannot read a text column");
        if (indicator == SQL_NULL_DATA) return Value::null();
        const std::size_t capacity = buffer.size() - 1;
        // A full piece holds 511 units: a text of 1200 comes as 511, 511 and 178. The indicator
        // counts bytes, hence the division.
        const std::size_t units = (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > capacity)
                                      ? capacity
                                      : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
        for (std::size_t i = 0; i < units; ++i) text.push_back(static_cast<char16_t>(buffer[i]));
        if (rc == SQL_SUCCESS) break;
    }
    return Value(Utf16ToUtf8(text));
}

}  // namespace qor::standin
