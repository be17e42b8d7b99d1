// One table of the books read through the stand-in host as a snapshot
// holds it: its columns described, its keys and categories with the
// server's digest of the other columns, range by range, or the whole of a
// small table; and the server's values as the snapshot's cells.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "safety/read/server_forms.h"
#include "safety/read/snapshot_options.h"
#include "safety/snapshot/snapshot.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// A value as the driver gave it, as a cell of the snapshot holds it; none for NULL.
Cell CellOfValue(const Value& value);

// A key as its text; empty for NULL.
Key KeyOfValue(const Value& value);

// The key column named for the table, in any letter case; AA where none is.
std::string KeyColumnOf(const std::map<std::string, std::string>& keyColumns, const std::string& table);

// A table's rows, none read yet, under its names.
TableRows Named(const std::string& table, const std::string& keyColumn, const std::string& categoryColumn);

// Told of each range of a table's rows.
std::function<void(std::size_t)> Telling(const SnapshotOptions& options, const std::string& table, std::size_t number,
                                         std::size_t of);

// The table's key, category and the server's digest of the other columns,
// with the columns described, range by range; `more` are read after them
// (material's group) and handed to `also` with each row.
void ReadDigested(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options, TableRows& rows,
                  const std::function<void(std::size_t)>& tell, const std::string& more = "",
                  const std::function<void(const std::vector<Value>&, const Category&)>& also = {});

// A table's keys, categories and digests, and nothing more.
TableRows ReadCategories(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                         const TaxTable& table, const std::string& keyColumn,
                         const std::function<void(std::size_t)>& tell);

// The sales documents, with whether each meets what the transfer requires
// of a document's state (meeting: its keys).
TableRows ReadDocuments(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                        const TaxTable& table, const std::string& keyColumn,
                        const std::function<void(std::size_t)>& tell, RowSet& meeting);

// The history, with each row's document, in the same read as its digests.
TableRows ReadHistory(standin::StandinSession& session, ServerKind kind, const SnapshotOptions& options,
                      const TaxTable& table, const std::string& keyColumn, const std::function<void(std::size_t)>& tell,
                      DocumentLinks& documents);

// A table in full (the rate and posting-model rows, a few hundred); its key
// and category rows come from the same read. exact: every number and time
// through its exact form (column_forms.h); else as a snapshot of format 3
// read them, so that its cells can be set beside the books again.
TableRows ReadFull(standin::StandinSession& session, ServerKind kind, const TaxTable& table,
                   const std::string& keyColumn, KeyMap<FullRow>& full, bool exact = true);

// The scale of a column read, where the driver describes it as an exact
// decimal (DECIMAL, NUMERIC); none for any other type.
std::optional<int> DecimalScaleOf(const TableRows& rows, const std::string& column);

// The last column of the first row that a statement gives, "NULL" for NULL;
// throws when it gives none.
std::string ScalarText(standin::StandinSession& session, const std::string& sql);

}  // namespace qor::qorvat::safety
