// The snapshot file read back, format 4 or 3, field by field straight into the
// compact rows: a snapshot of a million documents is never a tree of values.
#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <string_view>

#include "base/base64.h"
#include "base/sha256.h"
#include "json/json_pull.h"
#include "safety/snapshot/copy_default.h"
#include "safety/snapshot/own_digest.h"
#include "safety/snapshot/snapshot.h"
#include "safety/snapshot/snapshot_form.h"

namespace qor::qorvat::safety {
namespace {

// Every text of the file as JsonTextOrBytes wrote it; null is none of them.
std::string TextFrom(JsonPull& in) {
    // Cells that may be null are read with TextOrNull by their own readers, so a null that arrives
    // here is an error of form.
    std::optional<std::string> text = in.TextOrNull();
    if (!text) throw std::runtime_error("a text expected, null found");
    return std::move(*text);
}

std::vector<std::string> NamesFrom(JsonPull& in) {
    std::vector<std::string> names;
    in.BeginArray();
    while (in.NextItem()) names.push_back(TextFrom(in));
    return names;
}

int16_t SmallFrom(JsonPull& in) {
    const int64_t value = in.WholeNumber();
    // Tested before the narrowing, which would otherwise turn 65537 into 1 without a word.
    if (value < INT16_MIN || value > INT16_MAX) throw std::runtime_error("a column's type code is out of range");
    return static_cast<int16_t>(value);
}

// The next item of an array that must have one.
void Next(JsonPull& in, const std::string& what) {
    if (!in.NextItem()) throw std::runtime_error(what);
}

// The four items are told apart by position alone, so too few throw the shape and a fifth throws
// after the scale. The order of the reads is the order in the file.
std::vector<ColumnType> ColumnsFrom(JsonPull& in) {
    std::vector<ColumnType> columns;
    in.BeginArray();
    while (in.NextItem()) {
        ColumnType column;
        const std::string shape = "a column is not [name, type, type name, scale]";
        in.BeginArray();
        Next(in, shape);
        column.name = TextFrom(in);
        Next(in, shape);
        column.sqlType = SmallFrom(in);
        Next(in, shape);
        column.typeName = TextFrom(in);
        Next(in, shape);
        column.scale = SmallFrom(in);
        if (in.NextItem()) throw std::runtime_error("a column with more than it needs");
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<ColumnCoverage> CoverageFrom(JsonPull& in) {
    std::vector<ColumnCoverage> coverage;
    in.BeginArray();
    while (in.NextItem()) {
        const std::string shape = "a column's coverage is not [name, \"form\", \"hash\" or \"none\"]";
        in.BeginArray();
        Next(in, shape);
        ColumnCoverage column;
        column.column = TextFrom(in);
        Next(in, shape);
        // A word that CoverageNamed does not know is refused like a wrong shape, rather than read
        // as a column without coverage.
        const std::optional<Coverage> how = CoverageNamed(TextFrom(in));
        if (!how) throw std::runtime_error(shape);
        column.how = *how;
        if (in.NextItem()) throw std::runtime_error(shape);
        coverage.push_back(std::move(column));
    }
    return coverage;
}

// The record must name each column the digest took, once, in the table's
// order, and no other: a column it leaves out would be planned by the
// rights of the day of the check, and one it adds would name what is not there.
void CheckCoverage(const TableRows& table) {
    // Rebuilds the list the record should hold. With columns id, vat, price and note, where id is
    // the key, vat the category and note left out, the coverage must name price and nothing else.
    std::vector<std::string> digested;
    for (const ColumnType& column : table.columns) {
        if (SameColumnName(column.name, table.keyColumn) || SameColumnName(column.name, table.categoryColumn)) continue;
        bool leftOut = false;
        for (const std::string& name : table.leftOut) leftOut = leftOut || SameColumnName(name, column.name);
        if (!leftOut) digested.push_back(column.name);
    }
    // The sizes are compared first, so the loop never indexes past the end of coverage. Here names
    // must match exactly, while the exclusions above go by SameColumnName.
    bool same = digested.size() == table.coverage.size();
    for (std::size_t i = 0; same && i < digested.size(); ++i) same = digested[i] == table.coverage[i].column;
    if (!same)
        throw std::runtime_error("the record of how the columns of " + table.table +
                                 " were covered does not name its digested columns, each once in their order");
}

// Null is a value of its own, a row without a category, and comes back as an empty Category. A
// number is tested against 32 bits before it is narrowed.
Category CategoryFrom(JsonPull& in) {
    const std::optional<int64_t> code = in.WholeNumberOrNull();
    if (!code) return std::nullopt;
    if (*code < INT32_MIN || *code > INT32_MAX) throw std::runtime_error("a category code is out of range");
    return static_cast<int32_t>(*code);
}

// [key, value...] rows, each read by its own reader after its key.
template <class Read>
void Pairs(JsonPull& in, Read read) {
    // The given reader starts just after the key and must take exactly the row's other items,
    // calling Next before each. An item it leaves behind is refused as one too many.
    in.BeginArray();
    while (in.NextItem()) {
        in.BeginArray();
        Next(in, "an empty row");
        const Key key = TextFrom(in);
        read(key, in);
        if (in.NextItem()) throw std::runtime_error("a row with more than it needs");
    }
}

KeyMap<FullRow> FullRowsFrom(JsonPull& in) {
    KeyMap<FullRow> rows;
    in.BeginArray();
    while (in.NextItem()) {
        in.BeginObject();
        std::string field;
        // The key may stand before or after the columns, so it is held here until the object ends,
        // and the row is stored only then.
        std::optional<Key> key;
        FullRow row;
        while (in.NextField(field)) {
            if (field == "key") {
                key = TextFrom(in);
            } else if (field == "columns") {
                // A null cell is kept as no value, which stays distinct from an empty text.
                in.BeginObject();
                std::string column;
                while (in.NextField(column)) row[column] = in.TextOrNull();
            } else {
                in.Skip();
            }
        }
        if (!key) throw std::runtime_error("a full row has no key");
        rows[*key] = std::move(row);
    }
    return rows;
}

// Whole keys: [first, count, category], rising and apart; text keys: [key, category].
void RowsFrom(JsonPull& in, RowSet& rows, const std::string& name) {
    const std::string shape =
        "a row of " + name + " is not " + (rows.WholeKeys() ? "[first key, count, category]" : "[key, category]");
    // Stays empty until a first range has been read, so the first one may start at any key,
    // negative ones included.
    std::optional<int64_t> next;  // the least key the next range may start at
    in.BeginArray();
    while (in.NextItem()) {
        in.BeginArray();
        Next(in, shape);
        if (!rows.WholeKeys()) {
            // The rows array of a text-key table may come in any order, since Insert puts each key
            // in its place and answers false for one it already has.
            const Key key = TextFrom(in);
            Next(in, shape);
            if (!rows.Insert(key, CategoryFrom(in)))
                throw std::runtime_error("the key \"" + key + "\" of " + name + " is there twice");
        } else {
            const int64_t first = in.WholeNumber();
            Next(in, shape);
            const int64_t count = in.WholeNumber();
            Next(in, shape);
            const Category category = CategoryFrom(in);
            // The last key is first + (count - 1), so a single key at INT64_MAX is still allowed.
            // The test of count comes first, which keeps the subtraction on the right from
            // overflowing.
            if (count < 1 || first > INT64_MAX - (count - 1))
                throw std::runtime_error("a range of " + name + " holds no keys or more than there are");
            // After [10, 3, category] the least next start is 13: 12 would overlap and is refused,
            // while 13 is allowed, as adjacent keys of another category need a range of their own.
            if (next && first < *next)
                throw std::runtime_error("the ranges of " + name + " are not in rising order of keys apart");
            rows.AppendRange(first, static_cast<std::size_t>(count), category);
            next = first + (count - 1) < INT64_MAX ? std::optional<int64_t>(first + count) : std::nullopt;
        }
        if (in.NextItem()) throw std::runtime_error(shape);
    }
}

void DigestsFrom(JsonPull& in, TableRows& table) {
    // Counts rows across all the texts, because a digest belongs to its row by position only: the
    // first digest of the second text goes to the row after the last one of the first.
    std::size_t at = 0;
    in.BeginArray();
    while (in.NextItem()) {
        const std::optional<std::string> bytes = FromBase64(TextFrom(in));
        constexpr std::size_t kSize = sizeof(Digest);
        // A text holds 1 to 1024 digests, at most 16384 bytes. 3000 rows may stand as 1024, 1024
        // and 952, but smaller texts are accepted too, since only the total must match the rows.
        if (!bytes || bytes->empty() || bytes->size() % kSize != 0 || bytes->size() > kDigestsPerText * kSize)
            throw std::runtime_error("the digests of " + table.table + " are not whole ones in base64");
        for (std::size_t i = 0; i < bytes->size(); i += kSize, ++at) {
            // Tested before the call, because SetDigestAt does not check the place it is given.
            if (at >= table.rows.size()) throw std::runtime_error(table.table + " has more digests than rows");
            Digest digest;
            std::copy(bytes->begin() + static_cast<std::ptrdiff_t>(i), bytes->begin() + static_cast<std::ptrdiff_t>(i + kSize),
                      digest.begin());
            table.rows.SetDigestAt(at, digest);
        }
    }
    // A digested table whose row has no digest would pass any change of it.
    if (at != table.rows.size()) throw std::runtime_error("a row of " + table.table + " has no digest");
}

bool WholeKeysFrom(JsonPull& in) {
    const std::string keys = TextFrom(in);
    // An unknown word is refused instead of being taken for text keys, which would read ranges as
    // if they were single rows.
    if (keys != kWholeKeys && keys != kTextKeys) throw std::runtime_error("keys that are \"" + keys + "\"");
    return keys == kWholeKeys;
}

// {"keys": "whole" or "text", "rows": ...}, the rows read by readRows(wholeKeys).
template <class ReadRows>
void KeyedFrom(JsonPull& in, const std::string& name, ReadRows readRows) {
    // The order is fixed here: the container for the rows is made for one kind of key, so the kind
    // must be known before the first row is read.
    in.BeginObject();
    std::string field;
    if (!in.NextField(field) || field != "keys") throw std::runtime_error(name + " do not begin with their keys");
    const bool wholeKeys = WholeKeysFrom(in);
    if (!in.NextField(field) || field != "rows") throw std::runtime_error(name + " have no rows");
    // The callback must read the whole value of "rows", so that the next call stands at the end of
    // the object. Unlike a table, this object may carry no further field.
    readRows(wholeKeys);
    if (in.NextField(field)) throw std::runtime_error(name + " have more than their rows");
}

TableRows TableFrom(JsonPull& in, int format) {
    TableRows table;
    // These tell a field that is absent from one that is present but empty. A digested table of no
    // rows, for example, must still have its "digests" array.
    bool named = false, rows = false, digests = false, covered = false;
    in.BeginObject();
    std::string field;
    // Fields may come in any order, except that "keys" goes before "rows", and both "rows" and
    // "digested" go before "digests". Unknown fields are skipped.
    while (in.NextField(field)) {
        if (field == "table") table.table = TextFrom(in), named = true;
        else if (field == "keyColumn") table.keyColumn = TextFrom(in);
        else if (field == "categoryColumn") table.categoryColumn = TextFrom(in);
        else if (field == "columns") table.columns = ColumnsFrom(in);
        else if (field == "leftOut") table.leftOut = NamesFrom(in);
        else if (field == "notCovered") table.notCovered = NamesFrom(in);
        else if (field == "copyDefaults") {
            in.BeginObject();
            std::string column;
            while (in.NextField(column)) table.copyDefaults[column] = in.TextOrNull();
        }
        else if (field == "coverage") table.coverage = CoverageFrom(in), covered = true;
        else if (field == "digested") table.digested = in.WholeNumber() != 0;
        else if (field == "keys") {
            // The assignment below replaces table.rows, so rows read earlier would be lost. A
            // table with no "keys" at all keeps the default and reads its rows as text keys.
            if (rows) throw std::runtime_error("a table's keys are named after its rows");
            table.rows = RowSet(WholeKeysFrom(in));
        } else if (field == "rows") {
            // The table's name goes into the messages, and is still empty in them when "table"
            // comes after "rows".
            RowsFrom(in, table.rows, table.table);
            rows = true;
        } else if (field == "digests") {
            if (!rows || !table.digested) throw std::runtime_error("the digests of " + table.table + " stand before its rows");
            DigestsFrom(in, table);
            digests = true;
        } else in.Skip();
    }
    if (!named) throw std::runtime_error("a table has no name");
    // DigestsFrom checks the count only when the field is there, so its complete absence has to be
    // caught here.
    if (table.digested && !digests) throw std::runtime_error("a row of " + table.table + " has no digest");
    // Format 3 kept no record; its digests are computed again by its own forms.
    if (format < 4) table.coverage.clear();
    else if (table.digested && !covered)
        throw std::runtime_error("the digested table " + table.table + " has no record of how its columns were covered");
    else if (table.digested) CheckCoverage(table);
    // The check reads the books again by the snapshot's key columns, and the
    // file may have been edited since it was written.
    if (!IsPlainName(table.keyColumn))
        throw std::runtime_error("the key column \"" + table.keyColumn + "\" of " + table.table + " is no column name");
    return table;
}

void FormatFrom(JsonPull& in, Snapshot& s) {
    // Formats 3 and 4 pass. 1 has a message of its own, 0 and 2 count as earlier forms, and a
    // negative number or one above 4 is unknown.
    const int64_t format = in.WholeNumber();
    if (format == 1)
        throw std::runtime_error("the snapshot's format 1 proves only the categories and is no longer read: take a new "
                                 "snapshot before the run");
    if (format >= 0 && format < kOldestSnapshotFormat)
        throw std::runtime_error("the snapshot's format " + std::to_string(format) +
                                 " was written by an earlier qorvat and is no longer read: take a new snapshot before "
                                 "the run");
    if (format > kSnapshotFormat || format < 0)
        throw std::runtime_error("the snapshot's format " + std::to_string(format) + " is not known to this qorvat");
    s.format = static_cast<int>(format);
}

// Declared here because both readers below call it, and defined in the unnamed namespace further
// down, which is the same one throughout this source.
Snapshot SnapshotFrom(JsonPull& in);

}  // namespace

Snapshot SnapshotFromJson(const std::string& text) {
    OwnDigest own;
    // In slices, as a file is read: the search for the digest's field copies what it looks at.
    constexpr std::size_t kSlice = 1 << 20;
    // Slices of 1 MiB; substr cuts the last one to what is left, so the text's length need not be
    // a multiple.
    for (std::size_t at = 0; at < text.size(); at += kSlice) own.Feed(std::string_view(text).substr(at, kSlice));
    // The digest is finished before the first field is parsed, so a damaged text is reported as
    // such and not as some odd error of form.
    const std::string fileDigest = own.Finish();
    JsonPull in(text);
    Snapshot s = SnapshotFrom(in);
    s.fileSha256 = fileDigest;
    return s;
}

Snapshot SnapshotFromStream(std::istream& file) {
    OwnDigest own;
    std::string chunk(1 << 20, '\0');
    // The last read usually comes up short and sets the fail state, but its bytes are fed before
    // the loop tests the stream again. gcount says how many arrived, so the rest of the chunk,
    // left from the read before, is not hashed.
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        own.Feed(std::string_view(chunk).substr(0, static_cast<std::size_t>(file.gcount())));
    }
    // A failed state is normal at the end of the file; only bad() tells a real read error from it.
    if (file.bad()) throw std::runtime_error("its bytes could not be read");
    const std::string fileDigest = own.Finish();
    // Read again, field by field; the bytes of this second pass must be the
    // ones whose digest was proven, or the file changed in between.
    file.clear();
    // The state is cleared first, because seekg does nothing on a stream that has failed, as the
    // first pass leaves it.
    file.seekg(0);
    if (!file) throw std::runtime_error("it cannot be read a second time");
    Sha256 again;
    // The parser hands on the bytes it takes to this hash. It is declared before the parser, which
    // holds a reference to it through the lambda.
    JsonPull in(file, [&again](std::string_view bytes) { again.Update(bytes); });
    Snapshot s = SnapshotFrom(in);
    // This can be known only once everything is parsed, so the snapshot is held back until then
    // and dropped when the digests differ.
    if (again.HexDigest() != fileDigest)
        throw std::runtime_error("the file changed while it was read: its bytes are not the ones whose digest was proven");
    s.fileSha256 = fileDigest;
    return s;
}

namespace {

// Dispatches on each field's name and keeps the names met in seen, which serves three ends:
// refusing doubles, holding tables back until the format is known, and finding what is absent at
// the end.
Snapshot SnapshotFrom(JsonPull& in) {
    Snapshot s;
    std::set<std::string> seen;
    // Only the opening is wrapped, so that errors from inside the object keep their own, more
    // exact words.
    try {
        in.BeginObject();
    } catch (const std::exception&) {
        throw std::runtime_error("the snapshot is not a JSON object");
    }
    std::string field;
    while (in.NextField(field)) {
        if (!seen.insert(field).second) throw std::runtime_error("the snapshot has \"" + field + "\" twice");
        if (field == "format") FormatFrom(in, s);
        else if (field == "serverTime") s.serverTime = TextFrom(in);
        else if (field == "target") s.target = TextFrom(in);
        else if (field == "database") s.database = TextFrom(in);
        else if (field == "server") s.server = TextFrom(in);
        else if (field == "sha256") in.String();  // checked above, on the bytes
        else if (field == "databaseKind") s.databaseKind = static_cast<int32_t>(in.WholeNumber());
        else if (field == "serverProduct") s.serverProduct = TextFrom(in);
        else if (field == "taxCategories") s.taxCategories = NamesFrom(in);
        else if (field == "vatCategories") s.vatCategories = NamesFrom(in);
        else if (field == "checksums") {
            in.BeginObject();
            std::string table;
            while (in.NextField(table)) s.checksums[table] = TextFrom(in);
        } else if (field == "tables") {
            // TableFrom judges a table by s.format, which starts out as 4. Without the test below,
            // tables ahead of the format would be held to format 4 even in a file of format 3.
            in.BeginArray();
            // The format comes first in every file qorvat writes.
            if (!seen.count("format")) throw std::runtime_error("the snapshot's tables stand before its format");
            while (in.NextItem()) s.tables.push_back(TableFrom(in, s.format));
        } else if (field == "historyDocuments") {
            KeyedFrom(in, "the history's documents", [&](bool wholeKeys) {
                // Made anew for the kind of key just read, before the first row is set in it.
                s.historyDocuments = DocumentLinks(wholeKeys);
                Pairs(in, [&](const Key& key, JsonPull& row) {
                    Next(row, "a history row is not [key, document]");
                    // A null document is passed on as no value, so the history row is still
                    // recorded under its key.
                    s.historyDocuments.Set(key, row.TextOrNull());
                });
            });
        } else if (field == "documentsMeetingCondition") {
            KeyedFrom(in, "the documents that the transfer moves", [&](bool wholeKeys) {
                // Shares the row form of the tables, ranges or single texts, but carries no
                // digests.
                s.documentsMeetingCondition = RowSet(wholeKeys);
                RowsFrom(in, s.documentsMeetingCondition, "the documents that the transfer moves");
            });
        } else if (field == "items") {
            // The key is already read by Pairs, so three items remain. The category goes through
            // the range test of CategoryFrom, while the two group cells may be null.
            Pairs(in, [&](const Key& key, JsonPull& row) {
                const std::string shape = "an item is not [key, vatctgr, grguideaa, GrGuide]";
                ItemRow item;
                Next(row, shape);
                item.vatCategory = CategoryFrom(row);
                Next(row, shape);
                item.groupKey = row.TextOrNull();
                Next(row, shape);
                item.groupGuide = row.TextOrNull();
                s.items[key] = std::move(item);
            });
        } else if (field == "rateRows") s.rateRows = FullRowsFrom(in);
        else if (field == "postingRows") s.postingRows = FullRowsFrom(in);
        else in.Skip();  // a field a later qorvat adds
    }
    in.End();
    // "vatCategories" is not in the list, as a file may lack it and then leaves the names empty.
    // "server" is asked for separately, and only from format 4 on.
    for (const char* required : {"format", "serverTime", "target", "database", "sha256", "databaseKind", "serverProduct",
                                 "taxCategories", "checksums", "tables", "historyDocuments", "documentsMeetingCondition",
                                 "items", "rateRows", "postingRows"})
        if (!seen.count(required)) throw std::runtime_error(std::string("the snapshot has no field \"") + required + "\"");
    if (s.format >= 4 && !seen.count("server")) throw std::runtime_error("the snapshot has no field \"server\"");
    // Format 3 kept no defaults: a copy is matched on its copied columns
    // alone, and its other columns are named as not covered.
    if (s.format == 3)
        for (TableRows& table : s.tables) {
            // An empty answer means that there are no copied columns to match by, so the table
            // gets no remarks.
            const std::vector<std::string> copied = CopiedColumns(table.table);
            if (copied.empty()) continue;
            // Every column that is neither key, category nor copied gets a remark. With columns
            // id, vat, rate and note, where id is the key, vat the category and rate the one
            // copied, only note is named.
            for (const ColumnType& c : table.columns)
                if (!SameColumnName(c.name, table.keyColumn) && !SameColumnName(c.name, table.categoryColumn) &&
                    std::none_of(copied.begin(), copied.end(), [&](const std::string& n) { return SameColumnName(n, c.name); }))
                    table.notCovered.push_back(NotCoveredOnCopies(c.name, "the snapshot, of format 3, keeps no defaults"));
        }
    return s;
}

}  // namespace

}  // namespace qor::qorvat::safety
