/*
 * Turns a table of the books into keys, categories and row digests, or into whole rows for a small
 * table. A read first describes the columns, because the form of the keys and the digest
 * expression both depend on them, then runs its select and checks each row as it arrives. Digested
 * rows go either into the table's own row set or straight to the sink of the options, which keeps
 * them out of memory here. A key that comes twice, a category that is no number or a digest in the
 * wrong form ends the read with an exception naming the table.
 */
#include "safety/read/table_reader.h"

#include <algorithm>
#include <stdexcept>

#include "base/whole_number.h"
#include "safety/read/keyed_ranges.h"
#include "safety/read/row_digest.h"
#include "standin/standin_data_set.h"

namespace qor::qorvat::safety {
namespace {

// NULL is a valid category and gives none; anything else must read as a 32-bit whole number. Going
// through the cell's text lets a driver give the code as a number or as text, so 24 and "24" come
// out the same.
Category CategoryOfValue(const Value& value, const std::string& where) {
    const Cell cell = CellOfValue(value);
    if (!cell) return std::nullopt;
    const std::optional<int32_t> code = WholeNumberOf<int32_t>(*cell);
    if (!code) throw std::runtime_error(where + " holds \"" + *cell + "\", which is no category code");
    return *code;
}

std::shared_ptr<standin::StandinDataSet> Read(standin::StandinSession& session, const std::string& sql) {
    return session.Query(sql);
}

// The position of a named column in a result, in any letter case.
std::size_t ColumnIndex(const std::vector<ColumnType>& columns, const std::string& column, const std::string& table) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (SameColumnName(columns[i].name, column)) return i;
    throw std::runtime_error("the table " + table + " has no column " + column);
}

std::runtime_error NoWholeNumber(const TableRows& rows, const Key& text) {
    return std::runtime_error("the key column " + rows.keyColumn + " of " + rows.table + " holds \"" + text +
                              "\", which is no whole number");
}

// A key that names two rows names neither: the check and the undo go by it.
std::runtime_error Twice(const TableRows& rows, const Key& text) {
    return std::runtime_error("the key column " + rows.keyColumn + " of " + rows.table + " holds \"" + text +
                              "\" twice: name a key whose values are unique");
}

// Adds one row, or throws if its key is already there. A number goes straight in when the set
// holds whole keys; any other key goes in as text, and a text that such a set refuses becomes an
// error naming the table and the key column.
void AddRow(TableRows& rows, const Value& key, const Category& category, const std::optional<Digest>& digest) {
    // A whole key the driver gave as a number goes in as one, not through its text.
    const std::optional<int64_t> number = key.visit([](const auto& v) -> std::optional<int64_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int64_t>) return v;
        else return std::nullopt;
    });
    if (number && rows.rows.WholeKeys()) {
        if (!rows.rows.InsertNumber(*number, category, digest))
            throw std::runtime_error("the key column " + rows.keyColumn + " of " + rows.table + " holds \"" +
                                     std::to_string(*number) + "\" twice: name a key whose values are unique");
        return;
    }
    const Key text = KeyOfValue(key);
    bool added = false;
    try {
        added = rows.rows.Insert(text, category, digest);
    } catch (const std::invalid_argument&) {
        throw NoWholeNumber(rows, text);
    }
    if (!added) throw Twice(rows, text);
}

// A whole key as the server gave it, with no text made of it when it is a number.
int64_t WholeKeyOf(const TableRows& rows, const Value& key) {
    const std::optional<int64_t> exact =
        key.visit([](const auto& v) -> std::optional<int64_t> {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int64_t>) return v;
            else return std::nullopt;
        });
    if (exact) return *exact;
    const Key text = KeyOfValue(key);
    const std::optional<int64_t> number = WholeNumberOf<int64_t>(text);
    // The text must be exactly what the number prints as. Were "007" read as 7, it would print as
    // "7" and be refused, so two different texts can never pass as one key.
    if (!number || std::to_string(*number) != text) throw NoWholeNumber(rows, text);
    return *number;
}

// The columns the options leave out of this table's digest, its name matched in any letter case;
// none when the table is not listed.
std::vector<std::string> LeftOutOf(const SnapshotOptions& options, const std::string& table) {
    for (const auto& [name, columns] : options.leftOut)
        if (SameColumnName(name, table)) return columns;
    return {};
}

// The table's columns as the server describes them, the same in every
// dialect; the rows start with the key's form that the description gives.
void Describe(standin::StandinSession& session, ServerKind kind, TableRows& rows) {
    // The condition is never true, so the server sends the columns and no rows.
    const auto described = Read(session, "select * from " + rows.table + " where 1=0");
    for (const standin::ColumnInfo& c : described->columns())
        rows.columns.push_back({c.name, c.sqlType, c.typeName, c.scale, c.size});
    // This replaces the row set, so it has to come before any row is added.
    rows.rows = RowSet(HasWholeKeys(kind, rows.columns, rows.keyColumn));
}

// Never returns none: a NULL, a number or a text of another form throws, which is why the caller
// can dereference the result at once.
std::optional<Digest> DigestOfValue(const Value& value, const TableRows& rows, const Value& key) {
    const std::optional<Digest> digest = value.isText() ? DigestOfHex(value.asText()) : std::nullopt;
    if (!digest)
        throw std::runtime_error("the server's digest of the row " + KeyOfValue(key) + " of " + rows.table +
                                 " is no 32 hex digits");
    return digest;
}

// A table whose rows carry `more` besides their digest, handed to `also`
// with the form of the table's keys, known once its columns are described.
TableRows ReadWithMore(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                       const TaxTable& table, const std::string& keyColumn, const std::function<void(std::size_t)>& tell,
                       const std::string& more, const std::function<void(bool)>& begin,
                       const std::function<void(const std::vector<Value>&)>& also) {
    TableRows rows = Named(table.name, keyColumn, table.categoryColumn);
    // What only a snapshot needs is not read again by a check, whose rows pass.
    if (options.sink) {
        ReadDigested(session, kind, options, rows, tell);
        // The caller's container is still replaced by an empty one with the right form of key, so
        // nothing from before the call stays in it.
        begin(rows.rows.WholeKeys());
        return rows;
    }
    bool first = true;
    // The form of the keys is known only after ReadDigested has described the table, which happens
    // inside this call. So begin waits for the first row, and runs before that row is handed on.
    ReadDigested(session, kind, options, rows, tell, ", " + more, [&](const std::vector<Value>& row, const Category&) {
        if (first) begin(rows.rows.WholeKeys());
        first = false;
        also(row);
    });
    // A table without rows never reaches the function above, and its container still has to be set
    // up.
    if (first) begin(rows.rows.WholeKeys());
    return rows;
}

}  // namespace

Cell CellOfValue(const Value& value) {
    // A bool becomes "1" or "0", so that it compares equal to a server's number 1 or 0. Whatever
    // is none of these four types, NULL among them, gives no cell.
    return value.visit([](const auto& v) -> Cell {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) return NumberText(v);
        else if constexpr (std::is_same_v<T, bool>) return std::string(v ? "1" : "0");
        else if constexpr (std::is_same_v<T, std::string>) return v;
        else return std::nullopt;
    });
}

// A NULL key and an empty text both come out as "", and so count as the same key.
Key KeyOfValue(const Value& value) { return CellOfValue(value).value_or(""); }

std::string KeyColumnOf(const std::map<std::string, std::string>& keyColumns, const std::string& table) {
    for (const auto& [name, column] : keyColumns)
        if (SameColumnName(name, table)) return column;
    return kDefaultKeyColumn;
}

TableRows Named(const std::string& table, const std::string& keyColumn, const std::string& categoryColumn) {
    TableRows rows;
    rows.table = table;
    rows.keyColumn = keyColumn;
    rows.categoryColumn = categoryColumn;
    return rows;
}

std::function<void(std::size_t)> Telling(const SnapshotOptions& options, const std::string& table, std::size_t number,
                                         std::size_t of) {
    if (!options.progress) return {};
    // The options are held by reference and must outlive the function returned; the table's name
    // and numbers are copied.
    return [&options, table, number, of](std::size_t read) { options.progress(table, number, of, read); };
}

void ReadDigested(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options, TableRows& rows,
                  const std::function<void(std::size_t)>& tell, const std::string& more,
                  const std::function<void(const std::vector<Value>&, const Category&)>& also) {
    Describe(session, kind, rows);
    rows.leftOut = LeftOutOf(options, rows.table);
    // A left-out name that matches no column stops the read, as otherwise a misspelt one would go
    // unnoticed and its column would stay in the digest.
    for (const std::string& column : rows.leftOut)
        if (std::none_of(rows.columns.begin(), rows.columns.end(),
                         [&](const ColumnType& c) { return SameColumnName(c.name, column); }))
            throw std::runtime_error("the column " + column + " to leave out of " + rows.table + " is not one of its columns");
    DigestRules rules{options.formsOf, options.rights};
    if (options.recorded) {
        const auto record = options.coverage.find(rows.table);
        // A table the snapshot did not digest follows no record: it differs already.
        if (record != options.coverage.end()) rules.recorded = &record->second;
    }
    const RowDigestPlan plan = PlanRowDigest(kind, rows.columns, rows.keyColumn, rows.categoryColumn, rows.leftOut, rules);
    // An empty expression means the plan has no digest for this kind of server.
    if (plan.expression.empty())
        throw std::runtime_error("the server is not one whose rows qorvat can digest");
    // Set before the sink is asked, since Takes is given these rows and may look at what their
    // digest covers.
    rows.notCovered = plan.notCovered;
    rows.coverage = plan.coverage;
    rows.digested = true;
    const std::string where = rows.table + "." + rows.categoryColumn;
    // Named tbl, as what `more` reads of the row may name it.
    const KeyedSelect select{rows.keyColumn + ", " + rows.categoryColumn + ", " + plan.expression + more,
                             rows.table + " tbl", rows.keyColumn, rows.rows.WholeKeys(), options.rowsPerRange};
    // The sink gets the rows only if the keys are whole numbers, the server has a select by ranges
    // and the sink accepts the table. Takes is asked last, so it is not called for a table that
    // fails the other two. In every other case the rows are gathered in memory, even though a sink
    // was given.
    RowSink* const sink = options.sink && rows.rows.WholeKeys() && !RangeSelect(kind, select, false).empty() &&
                                  options.sink->Takes(rows)
                              ? options.sink
                              : nullptr;
    if (sink) {
        // The sink's rows are not kept here, so a repeated key is found by comparing with the one
        // before. With keys 5, 9, 9 the third row has 9 <= 9 and throws.
        std::optional<int64_t> last;
        ReadKeyed(session, kind, select, [&](const std::vector<Value>& row) {
            const int64_t key = WholeKeyOf(rows, row.at(0));
            // The ranges come in rising order of the key: a key again is one twice.
            if (last && key <= *last) throw Twice(rows, std::to_string(key));
            last = key;
            const Category category = CategoryOfValue(row.at(1), where);
            // Column 0 is the key, 1 the category and 2 the digest; whatever `more` added starts
            // at 3.
            sink->Take(key, category, *DigestOfValue(row.at(2), rows, row.at(0)));
            if (also) also(row, category);
        }, tell);
        // Reached for an empty table too, but not when a row or the read itself threw.
        sink->End();
        return;
    }
    // Here the row set finds a repeated key, whatever the order of the rows. The row is added
    // before `also` sees it, so `also` never gets a key twice.
    ReadKeyed(session, kind, select, [&](const std::vector<Value>& row) {
        const Category category = CategoryOfValue(row.at(1), where);
        AddRow(rows, row.at(0), category, DigestOfValue(row.at(2), rows, row.at(0)));
        if (also) also(row, category);
    }, tell);
}

TableRows ReadCategories(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                         const TaxTable& table, const std::string& keyColumn,
                         const std::function<void(std::size_t)>& tell) {
    TableRows rows = Named(table.name, keyColumn, table.categoryColumn);
    ReadDigested(session, kind, options, rows, tell);
    return rows;
}

TableRows ReadDocuments(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                        const TaxTable& table, const std::string& keyColumn,
                        const std::function<void(std::size_t)>& tell, RowSet& meeting) {
    return ReadWithMore(
        session, kind, options, table, keyColumn, tell, MeetsDocumentCondition(),
        [&](bool wholeKeys) { meeting = RowSet(wholeKeys); },
        [&](const std::vector<Value>& row) {
            // Comparing cells accepts the condition as a number, a text or a bool. A document that
            // does not meet it is simply absent from the set.
            if (CellOfValue(row.at(3)) == Cell("1")) meeting.Insert(KeyOfValue(row.at(0)), std::nullopt);
        });
}

TableRows ReadHistory(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                      const TaxTable& table, const std::string& keyColumn, const std::function<void(std::size_t)>& tell,
                      DocumentLinks& documents) {
    return ReadWithMore(
        session, kind, options, table, keyColumn, tell, "DocumentAA",
        [&](bool wholeKeys) { documents = DocumentLinks(wholeKeys); },
        [&](const std::vector<Value>& row) { documents.Set(KeyOfValue(row.at(0)), CellOfValue(row.at(3))); });
}

// Adds to `full` what it reads and does not empty it first, so the caller passes an empty map to
// get this table alone.
TableRows ReadFull(standin::StandinSession& session, ServerKind kind, const TaxTable& table,
                   const std::string& keyColumn, KeyMap<FullRow>& full, bool exact) {
    TableRows rows = Named(table.name, keyColumn, table.categoryColumn);
    Describe(session, kind, rows);
    // Each number and time through the server's exact form: the driver's
    // binary number keeps 15 digits, its text of a FLOAT six.
    std::vector<CellForm> forms;
    // Built in the order of the described columns, so that forms[i] belongs to cell i of each row
    // below. Without exact the list is not used, but forms still needs its entry for each column.
    std::string list;
    for (const ColumnType& column : rows.columns) {
        forms.push_back(exact ? FullReadForm(kind, column) : CellForm{QuotedName(kind, column.name)});
        list += (list.empty() ? "" : ", ") + forms.back().expression;
    }
    const auto data = Read(session, exact ? "select " + list + " from " + rows.table : "select * from " + rows.table);
    // The columns were described by an earlier statement. Cells are matched to them by position,
    // so a different count would put values under the wrong names.
    if (data->columns().size() != rows.columns.size())
        throw std::runtime_error("the table " + rows.table + " changed its columns while it was read");
    const std::size_t key = ColumnIndex(rows.columns, keyColumn, table.name);
    const std::size_t category = ColumnIndex(rows.columns, table.categoryColumn, table.name);
    for (const auto& row : data->rows()) {
        FullRow cells;
        for (std::size_t i = 0; i < row.size(); ++i) {
            Cell cell = CellOfValue(row[i]);
            // Only a float read as its bytes is turned back into text; a NULL stays without a
            // cell.
            if (cell && forms[i].floatBytes) {
                cell = FloatTextOfBytes(*cell);
                if (!cell) throw std::runtime_error("the server gave no float's bytes for " + rows.table + "." + rows.columns[i].name);
            }
            cells[rows.columns[i].name] = std::move(cell);
        }
        // Goes first because it throws on a repeated key; the assignment below would silently
        // replace the earlier row.
        AddRow(rows, row.at(key), CategoryOfValue(row.at(category), std::string(table.name) + "." + table.categoryColumn),
               std::nullopt);
        full[KeyOfValue(row.at(key))] = std::move(cells);
    }
    return rows;
}

// None also when the table has no such column, so a caller cannot tell that from a column of
// another type. A DECIMAL(10,2) gives 2.
std::optional<int> DecimalScaleOf(const TableRows& rows, const std::string& column) {
    for (const ColumnType& c : rows.columns)
        if (SameColumnName(c.name, column))
            return c.sqlType == 2 || c.sqlType == 3 ? std::optional<int>(c.scale) : std::nullopt;
    return std::nullopt;
}

std::string ScalarText(standin::StandinSession& session, const std::string& sql) {
    const auto data = Read(session, sql);
    if (data->rows().empty() || data->rows().front().empty()) throw std::runtime_error("\"" + sql + "\" gave no row");
    // Further rows are ignored. A NULL and a text "NULL" give the same answer.
    return CellOfValue(data->rows().front().back()).value_or("NULL");
}

}  // namespace qor::qorvat::safety
