/*
 * Reads all rows of a query into memory and walks them by an index, so the statement handle is
 * gone by the time a caller fetches. The index starts before the first row, so Fetch must come
 * before FieldValue.
 */
#include "standin/standin_rows.h"

namespace qor::standin {

StandinRows StandinRows::Read(StandinSessionBase& session, std::string sql, bool raiseOnFailure,
                              std::optional<int64_t> parameter) {
    StandinRows read;
    read.sql_ = std::move(sql);
    OdbcStatement statement(session.connection());
    if (!(parameter ? statement.ExecuteWithWholeNumber(read.sql_, *parameter) : statement.ExecuteDirect(read.sql_))) {
        read.error_ = statement.Diagnostics().text;
        // Noted before the throw, so a failed query counts as well.
        session.NoteQuery(false, read.error_, 1);
        if (raiseOnFailure) throw HostFailure("the query failed: " + read.error_ + " [" + read.sql_ + "]");
        return read;
    }
    read.columns_ = statement.Columns();
    read.rows_ = statement.ReadAllRows(read.columns_);
    read.ok_ = true;
    // One round trip for the execution and one for each row: 3 rows count as 4.
    session.NoteQuery(true, "", 1 + static_cast<int64_t>(read.rows_.size()));
    return read;
}

int16_t StandinRows::Fetch() {
    if (!ok_) return 1;
    // The index stops one past the last row. With 2 rows it goes -1, 0, 1, 2 and stays at 2, where
    // AtEnd gives -1.
    if (current_ < static_cast<std::ptrdiff_t>(rows_.size())) ++current_;
    return 0;
}

int16_t StandinRows::AtEnd() const {
    return (current_ >= 0 && current_ < static_cast<std::ptrdiff_t>(rows_.size())) ? 0 : -1;
}

Value StandinRows::FieldValue(int32_t column) const {
    if (AtEnd() != 0) throw HostFailure("FieldValue: the data set has no current row [" + sql_ + "]");
    const auto& row = rows_[static_cast<std::size_t>(current_)];
    if (column < 0 || static_cast<std::size_t>(column) >= row.size())
        throw HostFailure("FieldValue: no column " + std::to_string(column) + " [" + sql_ + "]");
    return row[static_cast<std::size_t>(column)];
}

}  // namespace qor::standin
