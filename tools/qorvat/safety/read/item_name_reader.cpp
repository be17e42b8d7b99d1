/*
 * Looks up code and name for a set of keys in batches, each a select with one bound parameter per
 * key. The outcome is all or nothing: a failure in a later batch discards what earlier ones found
 * and leaves only the reason in notRead. Callers can therefore take a key absent from found as
 * absent from the table only when notRead is empty.
 */
#include "safety/read/item_name_reader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "standin/odbc_statement.h"

namespace qor::qorvat::safety {
namespace {

// A value that is not text, such as NULL, becomes an empty string, so the item still counts as
// found.
std::string TextOf(const Value& value) { return value.isText() ? value.asText() : std::string(); }

}  // namespace

ItemNames ReadItemNames(standin::StandinSession& session, const std::string& keyColumn, const KeySet& keys,
                        std::size_t keysPerRead) {
    ItemNames names;
    if (keys.empty()) return names;
    // The column names go into the statement's text, and only names that are plain.
    if (!IsPlainName(keyColumn)) {
        names.notRead = "the key column " + keyColumn + " cannot be named in a statement";
        return names;
    }
    const std::vector<Key> all(keys.begin(), keys.end());
    // A batch size of zero would never advance the loop below.
    if (keysPerRead == 0) keysPerRead = 1;
    try {
        // With 5 keys and 2 per read the batches start at 0, 2 and 4, and the last holds one key.
        for (std::size_t first = 0; first < all.size(); first += keysPerRead) {
            std::vector<Value> part;
            for (std::size_t i = first; i < std::min(all.size(), first + keysPerRead); ++i) part.emplace_back(all[i]);
            std::string sql = "select " + keyColumn + ", code, name from " + kItemTable.name + " where " + keyColumn + " in (";
            for (std::size_t i = 0; i < part.size(); ++i) sql += i ? ",?" : "?";
            sql += ")";
            standin::OdbcStatement statement(session.connection());
            if (!statement.ExecuteWithParameters(sql, part)) {
                names.found.clear();
                names.notRead = statement.Diagnostics().text;
                return names;
            }
            std::vector<standin::ColumnInfo> columns = statement.Columns();
            if (columns.size() != 3) throw std::runtime_error("the item table gave no key, code and name");
            // The key as the snapshot writes it: the driver's text of it.
            for (standin::ColumnInfo& column : columns) column.kind = standin::ColumnKind::Text;
            // Rows are matched by the key's text, so found never holds a key that was not asked
            // for.
            for (const auto& row : statement.ReadAllRows(columns))
                if (row.at(0).isText() && keys.count(row[0].asText()))
                    names.found[row[0].asText()] = ItemName{TextOf(row[1]), TextOf(row[2])};
        }
    } catch (const std::exception& why) {
        names.found.clear();
        names.notRead = why.what();
    }
    return names;
}

}  // namespace qor::qorvat::safety
