/*
 * Reads the key and VATVal of InvVat in one statement run on the session's own connection, and
 * writes each text into the row that the caller already holds under that key. It adds no rows, so
 * rateRows must be filled first.
 */
#include "safety/read/rate_reader.h"

#include <stdexcept>

#include "standin/odbc_statement.h"

namespace qor::qorvat::safety {

std::optional<int> ReadRateTexts(standin::StandinSession& session, const std::string& keyColumn,
                                 KeyMap<FullRow>& rateRows) {
    const std::string sql = "select " + keyColumn + ", VATVal from InvVat";
    standin::OdbcStatement statement(session.connection());
    if (!statement.ExecuteDirect(sql))
        throw std::runtime_error("\"" + sql + "\" failed: " + statement.Diagnostics().text);
    std::vector<standin::ColumnInfo> columns = statement.Columns();
    if (columns.size() != 2) throw std::runtime_error("\"" + sql + "\" gave no two columns");
    // Passed on as the driver describes it, so a column without a decimal scale gives none.
    const std::optional<int> scale = columns[1].decimalScale;
    // Both as the driver's text: a key as the snapshot names it, a decimal
    // with the point and every digit the server keeps.
    for (standin::ColumnInfo& column : columns) column.kind = standin::ColumnKind::Text;
    for (const auto& row : statement.ReadAllRows(columns)) {
        // A NULL key comes back as no text and matches nothing.
        if (!row.at(0).isText()) continue;
        const auto found = rateRows.find(row[0].asText());
        if (found == rateRows.end()) continue;
        // A NULL rate becomes an empty Cell, not an empty text.
        for (auto& [column, cell] : found->second)
            if (SameColumnName(column, "VATVal")) cell = row[1].isText() ? Cell(row[1].asText()) : Cell();
    }
    return scale;
}

}  // namespace qor::qorvat::safety
