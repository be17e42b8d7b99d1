/*
 * Reads a result set in blocks of rows into column buffers and turns each cell into a Value.
 * CanReadInBlocks is the test to pass first, since it refuses columns whose buffers could not be
 * sized. ReadRowsInBlocks then sets the block attributes on the statement, binds one BoundColumn
 * per result column and fetches until SQL_NO_DATA, while CellOf decodes a cell from the buffer and
 * its indicator. A Binding object returns the statement to unbound, single-row fetching on every
 * way out, so the same handle can still be read row by row.
 */
#include "standin/odbc_block_rows.h"

#include <cstring>
#include <string>

#include "host/host_model.h"
#include "standin/odbc_diagnostics.h"
#include "standin/utf16.h"

namespace qor::standin {
namespace {

// Rows asked of one SQLFetch, and a factor in each column's memory: a text 1024 wide takes 2049
// units a row, about 4 MB a block with a two-byte SQLWCHAR.
constexpr SQLULEN kRowsPerBlock = 1024;
// Wider texts (a note, a description) are read cell by cell.
constexpr uint64_t kWidestBoundText = 1024;

// Room for a text of the described width in UTF-16: a character past the
// basic plane takes two units, and the driver may count either.
std::size_t TextUnits(const ColumnInfo& column) { return 2 * static_cast<std::size_t>(column.size) + 1; }

// One result column's memory for a block. The driver keeps raw pointers into cells and indicators
// once they are bound, so neither vector may be resized while fetching goes on.
struct BoundColumn {
    ColumnKind kind = ColumnKind::Text;
    bool binary = false;
    SQLLEN width = 0;  // bytes a row
    std::vector<unsigned char> cells;
    // For each row, SQL_NULL_DATA or the value's length in bytes, a text's terminator not counted.
    std::vector<SQLLEN> indicators;
};

// Takes the driver's records before the throw unwinds, because the calls in Binding's destructor
// go to the same statement and would replace them.
[[noreturn]] void Fail(SQLHSTMT statement, const std::string& what) {
    throw HostFailure(what + ": " + ReadDiagnostics(SQL_HANDLE_STMT, statement).text);
}

// The buffers are the caller's: unbound before they go, whatever happens.
class Binding {
public:
    explicit Binding(SQLHSTMT statement) : statement_(statement) {}
    ~Binding() {
        SQLFreeStmt(statement_, SQL_UNBIND);
        SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        // Left at the block size, a later SQLFetch meant for one row would move past a whole
        // block.
        SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    SQLHSTMT statement_;
};

// The null test comes first, as a null cell's bytes mean nothing. Row r starts at r times width:
// row 3 of a column 8 bytes wide is at byte 24.
Value CellOf(const BoundColumn& column, std::size_t row) {
    const SQLLEN indicator = column.indicators[row];
    if (indicator == SQL_NULL_DATA) return Value::null();
    const unsigned char* cell = column.cells.data() + row * static_cast<std::size_t>(column.width);
    if (column.kind == ColumnKind::Integer) {
        SQLBIGINT number = 0;
        std::memcpy(&number, cell, sizeof number);
        return Value(static_cast<int64_t>(number));
    }
    if (column.kind == ColumnKind::Number) {
        double number = 0;
        std::memcpy(&number, cell, sizeof number);
        return Value(number);
    }
    // A text cut to the buffer is never taken for the whole of it.
    const SQLLEN room = column.binary ? column.width : column.width - static_cast<SQLLEN>(sizeof(SQLWCHAR));
    // A described size of 10 gives 21 units, 42 bytes with a two-byte SQLWCHAR, of which 40 can
    // hold text. An indicator of 42 therefore means the driver cut the value, and the read fails.
    // Bytes have no terminator, so they may fill the whole width.
    if (indicator == SQL_NO_TOTAL || indicator < 0 || indicator > room)
        throw HostFailure("a value is longer than the driver described its column");
    if (column.binary) return Value(HexOfBytes(cell, static_cast<std::size_t>(indicator)));
    const std::size_t units = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) {
        // Copied unit by unit because SQLWCHAR need not be the same type as char16_t.
        SQLWCHAR unit = 0;
        std::memcpy(&unit, cell + i * sizeof(SQLWCHAR), sizeof unit);
        text[i] = static_cast<char16_t>(unit);
    }
    return Value(Utf16ToUtf8(text));
}

}  // namespace

// High half of the byte first: 0x4F becomes "4f". A count of zero gives an empty string.
std::string HexOfBytes(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return hex;
}

// Binary columns carry the kind Text, so only the SQL type code tells them apart.
bool IsBinary(const ColumnInfo& column) {
    return column.kind == ColumnKind::Text &&
           (column.sqlType == SQL_BINARY || column.sqlType == SQL_VARBINARY || column.sqlType == SQL_LONGVARBINARY);
}

// One unsuitable column sends the whole result to the other read. A text of size 1024 passes,
// while 1025 or an unknown width of 0 does not. Numbers have a fixed cell size, so their described
// size is not looked at.
bool CanReadInBlocks(const std::vector<ColumnInfo>& columns) {
    for (const ColumnInfo& column : columns)
        if (column.kind == ColumnKind::Text && (column.size == 0 || column.size > kWidestBoundText)) return false;
    return !columns.empty();
}

// Gives none only before the first SQLFetch, while the caller can still start from the first row.
// From then on a failure throws, since rows already taken could not be read again.
std::optional<std::vector<std::vector<Value>>> ReadRowsInBlocks(SQLHSTMT statement,
                                                                const std::vector<ColumnInfo>& columns) {
    const Binding binding(statement);
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(kRowsPerBlock, SQL_ROW_SUCCESS);
    // The driver writes to fetched and status during each SQLFetch, so both must stay where they
    // are until the loop ends.
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_BIND_BY_COLUMN)), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)))
        return std::nullopt;

    std::vector<BoundColumn> bound(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        BoundColumn& b = bound[c];
        b.kind = columns[c].kind;
        SQLSMALLINT type = SQL_C_WCHAR;
        if (b.kind == ColumnKind::Integer) {
            type = SQL_C_SBIGINT;
            b.width = sizeof(SQLBIGINT);
        } else if (b.kind == ColumnKind::Number) {
            type = SQL_C_DOUBLE;
            b.width = sizeof(double);
        } else if (IsBinary(columns[c])) {
            type = SQL_C_BINARY;
            b.binary = true;
            b.width = static_cast<SQLLEN>(columns[c].size);
        } else {
            b.width = static_cast<SQLLEN>(TextUnits(columns[c]) * sizeof(SQLWCHAR));
        }
        b.cells.assign(kRowsPerBlock * static_cast<std::size_t>(b.width), 0);
        b.indicators.assign(kRowsPerBlock, 0);
        // ODBC numbers columns from 1. The width passed here is also the distance between two
        // rows' cells, and must match the step CellOf uses.
        if (!SQL_SUCCEEDED(SQLBindCol(statement, static_cast<SQLUSMALLINT>(c + 1), type, b.cells.data(), b.width,
                                      b.indicators.data())))
            return std::nullopt;
    }

    std::vector<std::vector<Value>> rows;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail(statement, "cannot fetch a row");
        // The last block is usually short: 2500 rows arrive as 1024, 1024 and 452, and entries
        // past fetched are not part of it.
        for (std::size_t r = 0; r < fetched; ++r) {
            // SQLFetch can succeed with information although single rows failed, so each row's
            // status is checked. One bad row fails the read instead of leaving a gap.
            if (status[r] == SQL_ROW_ERROR) Fail(statement, "cannot fetch a row");
            std::vector<Value> row;
            row.reserve(bound.size());
            for (const BoundColumn& column : bound) row.push_back(CellOf(column, r));
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace qor::standin
