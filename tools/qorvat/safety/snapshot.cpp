/*
 * Turns a snapshot of the books into JSON and back, and stores it in a file that carries a digest
 * of its own content. SaveSnapshot writes what SnapshotToJson builds; LoadSnapshot gives the
 * file's text to SnapshotFromJson, which checks the digest before it parses a field. Writers and
 * readers agree by position inside arrays, so a change to what a row holds must be made on both
 * sides. A problem in the content stops the reading with an exception, to which LoadSnapshot adds
 * the path.
 */
#include "safety/snapshot.h"

#include <climits>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "file_problem.h"
#include "file_text.h"
#include "json/json_pull.h"
#include "json/json_text.h"
#include "safety/sha256.h"

namespace qor::companion::safety {
namespace {

// A text as the snapshot writes it: a plain string, or the bytes of a
// text that is no UTF-8 (a column in a legacy code page), so that the rows'
// texts come back byte for byte.
std::string JsonString(std::string_view text) { return JsonTextOrBytes(text); }

// A text that is a field's name, where only a string can stand.
std::string JsonName(std::string_view name) {
    // JsonTextOrBytes may give something other than a plain string for such bytes, and that cannot
    // be a field's name, so the writing stops.
    if (!IsWellFormedUtf8(name)) throw std::runtime_error("the name " + JsonTextOrBytes(name) + " is no UTF-8 text");
    return JsonQuoted(name);
}

// A text read back where it cannot be null.
std::string TextFrom(JsonPull& in) {
    std::optional<std::string> text = in.TextOrNull();
    if (!text) throw std::runtime_error("a text is null where it cannot be");
    return std::move(*text);
}

// NULL is written as null and an empty text as a string, so the two stay apart when read back.
std::string CellJson(const Cell& cell) { return cell ? JsonString(*cell) : "null"; }
std::string CategoryJson(const Category& category) { return category ? std::to_string(*category) : "null"; }

// Puts each row on a line of its own as an object with its key and its columns; FullRowsFrom reads
// this form.
std::string FullRowsJson(const KeyMap<FullRow>& rows) {
    std::string out = "[";
    bool firstRow = true;
    for (const auto& [key, row] : rows) {
        out += firstRow ? "\n  " : ",\n  ";
        firstRow = false;
        out += "{\"key\":" + JsonString(key) + ",\"columns\":{";
        bool first = true;
        for (const auto& [column, cell] : row) {
            if (!first) out += ',';
            first = false;
            out += JsonName(column) + ":" + CellJson(cell);
        }
        out += "}}";
    }
    return out + "]";
}

std::string NamesJson(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + JsonString(names[i]);
    return out + "]";
}

// Each column is an array of name, type code, type name and scale, in the order in which
// ColumnsFrom takes them.
std::string ColumnsJson(const std::vector<ColumnType>& columns) {
    std::string out = "[";
    for (std::size_t i = 0; i < columns.size(); ++i)
        out += (i ? "," : "") + std::string("[") + JsonString(columns[i].name) + "," + std::to_string(columns[i].sqlType) +
               "," + JsonString(columns[i].typeName) + "," + std::to_string(columns[i].scale) + "]";
    return out + "]";
}

std::vector<std::string> NamesFrom(JsonPull& in) {
    std::vector<std::string> names;
    in.BeginArray();
    while (in.NextItem()) names.push_back(TextFrom(in));
    return names;
}

int16_t SmallFrom(JsonPull& in) {
    const int64_t value = in.WholeNumber();
    // Checked before the cast, which would turn 40000 into -25536. Both the type code and the
    // scale are read through here.
    if (value < INT16_MIN || value > INT16_MAX) throw std::runtime_error("a column's type code is out of range");
    return static_cast<int16_t>(value);
}

std::vector<ColumnType> ColumnsFrom(JsonPull& in) {
    std::vector<ColumnType> columns;
    in.BeginArray();
    while (in.NextItem()) {
        ColumnType column;
        in.BeginArray();
        // Steps to the next of the four parts and throws when the array ends early, so a short
        // column is not filled up with defaults.
        const auto next = [&] {
            if (!in.NextItem()) throw std::runtime_error("a column is not [name, type, type name, scale]");
        };
        next();
        column.name = TextFrom(in);
        next();
        column.sqlType = SmallFrom(in);
        next();
        column.typeName = TextFrom(in);
        next();
        column.scale = SmallFrom(in);
        // This call must find the end: it refuses a fifth part and also takes the reader out of
        // the inner array.
        if (in.NextItem()) throw std::runtime_error("a column with more than it needs");
        columns.push_back(std::move(column));
    }
    return columns;
}

// Reading back, field by field: a snapshot of a million documents is read
// straight into its maps.
Category CategoryFrom(JsonPull& in) {
    const std::optional<int64_t> code = in.WholeNumberOrNull();
    // A null category is a value of its own and stays empty; it does not become code 0.
    if (!code) return std::nullopt;
    if (*code < INT32_MIN || *code > INT32_MAX) throw std::runtime_error("a category code is out of range");
    return static_cast<int32_t>(*code);
}

// [key, value] pairs, each read by its own reader.
template <class Read>
void Pairs(JsonPull& in, Read read) {
    // Reads the key and hands the reader on, standing just after it. The callback must take
    // exactly the items that remain, because whatever it leaves makes the row fail as too long.
    in.BeginArray();
    while (in.NextItem()) {
        in.BeginArray();
        if (!in.NextItem()) throw std::runtime_error("an empty row");
        Key key = TextFrom(in);
        read(key, in);
        if (in.NextItem()) throw std::runtime_error("a row with more than it needs");
    }
}

// The fields of a row may come in any order and unknown ones are skipped, so the key is kept aside
// and the row is stored once its object has ended.
KeyMap<FullRow> FullRowsFrom(JsonPull& in) {
    KeyMap<FullRow> rows;
    in.BeginArray();
    while (in.NextItem()) {
        in.BeginObject();
        std::string field;
        std::optional<Key> key;
        FullRow row;
        while (in.NextField(field)) {
            if (field == "key") {
                key = TextFrom(in);
            } else if (field == "columns") {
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

// The "digested" field must come before "rows", as SnapshotToJson writes it: the callback looks at
// the flag while the rows stream past, to know whether a third item belongs to each.
TableRows TableFrom(JsonPull& in) {
    TableRows table;
    bool named = false;
    in.BeginObject();
    std::string field;
    while (in.NextField(field)) {
        if (field == "table") table.table = TextFrom(in), named = true;
        else if (field == "keyColumn") table.keyColumn = TextFrom(in);
        else if (field == "categoryColumn") table.categoryColumn = TextFrom(in);
        else if (field == "columns") table.columns = ColumnsFrom(in);
        else if (field == "leftOut") table.leftOut = NamesFrom(in);
        else if (field == "notCovered") table.notCovered = NamesFrom(in);
        else if (field == "digested") table.digested = in.WholeNumber() != 0;
        else if (field == "rows")
            Pairs(in, [&](const Key& key, JsonPull& row) {
                if (!row.NextItem()) throw std::runtime_error("a row of " + table.table + " is not [key, category]");
                table.categories[key] = CategoryFrom(row);
                // A table that is not digested has rows of two items; a digest found there is
                // refused by Pairs as one item too many.
                if (!table.digested) return;
                if (!row.NextItem()) throw std::runtime_error("a row of " + table.table + " is not [key, category, digest]");
                table.digests[key] = TextFrom(row);
            });
        else in.Skip();
    }
    // Snapshot::Table finds a table by its name alone, so one without a name could not be looked
    // up.
    if (!named) throw std::runtime_error("a table has no name");
    // A digested table whose row has no digest would pass any change of it.
    if (table.digested && table.digests.size() != table.categories.size())
        throw std::runtime_error("a row of " + table.table + " has no digest");
    // The check reads the books again by the snapshot's key columns, and the
    // file may have been edited since it was written.
    if (!IsPlainName(table.keyColumn))
        throw std::runtime_error("the key column \"" + table.keyColumn + "\" of " + table.table + " is no column name");
    return table;
}

// Shared by the writer and the check, which must agree to the byte. It holds a raw line break and
// bare quotes, which JSON escapes inside a string, so no stored text can be taken for it.
constexpr std::string_view kDigestField = ",\n\"sha256\":\"";

// The file's last field is the digest of every byte before it.
void CheckOwnDigest(const std::string& text) {
    const std::size_t at = text.rfind(kDigestField);
    if (at == std::string::npos) {
        // A format-1 file has no digest: say so by its format, as the fields are read.
        if (text.find("\"format\":1,") != std::string::npos) return;
        throw std::runtime_error("the snapshot carries no digest of its own content: it was cut short or is not one");
    }
    const std::size_t digestAt = at + kDigestField.size();
    const std::string_view rest = std::string_view(text).substr(digestAt);
    // What follows must be 64 hex digits and then the closing quote and brace. The last line break
    // may be missing, but nothing may be added after it.
    constexpr std::size_t kHexDigits = 64;
    if (rest.size() < kHexDigits || (rest.substr(kHexDigits) != "\"}\n" && rest.substr(kHexDigits) != "\"}"))
        throw std::runtime_error("the snapshot does not end with its digest: it was cut short or edited");
    // Hashes the text up to the comma that opens the digest field, the same bytes that
    // SnapshotToJson hashed.
    if (Sha256Hex(std::string_view(text).substr(0, at)) != rest.substr(0, kHexDigits))
        throw std::runtime_error("the snapshot's content does not match its own digest: the file was edited or damaged "
                                 "since qorvat wrote it");
}

}  // namespace

// The name must match exactly, case included, and an unknown one gives nullptr. The pointer leads
// into the tables vector, so it does not outlast a change in that vector's size.
const TableRows* Snapshot::Table(const std::string& name) const {
    for (const TableRows& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

TableRows* Snapshot::Table(const std::string& name) {
    for (TableRows& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

std::map<std::string, std::string> Snapshot::KeyColumns() const {
    std::map<std::string, std::string> columns;
    for (const TableRows& t : tables) columns[t.table] = t.keyColumn;
    return columns;
}

// The format goes first, so that a reader meets it and can refuse the file before it reads fields
// whose shape may differ.
std::string SnapshotToJson(const Snapshot& s) {
    std::ostringstream out;
    out << "{\"format\":" << s.format << ",\n\"serverTime\":" << JsonString(s.serverTime)
        << ",\n\"target\":" << JsonString(s.target) << ",\n\"database\":" << JsonString(s.database)
        << ",\n\"databaseKind\":" << s.databaseKind
        << ",\n\"serverProduct\":" << JsonString(s.serverProduct) << ",\n\"taxCategories\":[";
    for (std::size_t i = 0; i < s.taxCategories.size(); ++i) out << (i ? "," : "") << JsonString(s.taxCategories[i]);
    out << "],\n\"checksums\":{";
    bool first = true;
    for (const auto& [table, sum] : s.checksums) {
        out << (first ? "" : ",") << JsonName(table) << ":" << JsonString(sum);
        first = false;
    }
    out << "},\n\"tables\":[";
    for (std::size_t t = 0; t < s.tables.size(); ++t) {
        const TableRows& table = s.tables[t];
        out << (t ? ",\n" : "\n") << "{\"table\":" << JsonString(table.table)
            << ",\"keyColumn\":" << JsonString(table.keyColumn)
            << ",\"categoryColumn\":" << JsonString(table.categoryColumn) << ",\"columns\":" << ColumnsJson(table.columns)
            << ",\"leftOut\":" << NamesJson(table.leftOut) << ",\"notCovered\":" << NamesJson(table.notCovered)
            << ",\"digested\":" << (table.digested ? 1 : 0) << ",\"rows\":[";
        bool firstRow = true;
        // A row is [key, category], or [key, category, digest] in a digested table. The digest is
        // looked up by the same key, since it lives in a map of its own.
        for (const auto& [key, category] : table.categories) {
            out << (firstRow ? "" : ",") << "[" << JsonString(key) << "," << CategoryJson(category);
            if (table.digested) {
                const auto digest = table.digests.find(key);
                out << "," << JsonString(digest == table.digests.end() ? std::string() : digest->second);
            }
            out << "]";
            firstRow = false;
        }
        out << "]}";
    }
    out << "],\n\"historyDocuments\":[";
    first = true;
    for (const auto& [key, document] : s.historyDocuments) {
        out << (first ? "" : ",") << "[" << JsonString(key) << "," << CellJson(document) << "]";
        first = false;
    }
    out << "],\n\"documentsMeetingCondition\":[";
    first = true;
    for (const Key& key : s.documentsMeetingCondition) {
        out << (first ? "" : ",") << JsonString(key);
        first = false;
    }
    out << "],\n\"items\":[";
    first = true;
    // The order here, VAT category, group key, group guide, is the one that SnapshotFromJson reads
    // by position.
    for (const auto& [key, item] : s.items) {
        out << (first ? "" : ",") << "[" << JsonString(key) << "," << CategoryJson(item.vatCategory) << ","
            << CellJson(item.groupKey) << "," << CellJson(item.groupGuide) << "]";
        first = false;
    }
    out << "],\n\"rateRows\":" << FullRowsJson(s.rateRows) << ",\n\"postingRows\":" << FullRowsJson(s.postingRows);
    std::string text = out.str();
    // Taken while the object is still open: the digest's field and the closing brace come after
    // the hashed text and are no part of it.
    const std::string digest = Sha256Hex(text);
    return text + std::string(kDigestField) + digest + "\"}\n";
}

// Reads the fields in whatever order they stand and demands at the end that none is missing. The
// digest is checked on the raw text first, so damage is reported as such and not as some odd JSON
// error further on.
Snapshot SnapshotFromJson(const std::string& text) {
    CheckOwnDigest(text);
    JsonPull in(text);
    Snapshot s;
    std::set<std::string> seen;
    // Just the opening is caught here, to give a plain message for a text that is no object; later
    // errors keep their own words.
    try {
        in.BeginObject();
    } catch (const std::exception&) {
        throw std::runtime_error("the snapshot is not a JSON object");
    }
    std::string field;
    while (in.NextField(field)) {
        // A second field of the same name would replace or add to what the first one gave, so it
        // is refused before its value is read.
        if (!seen.insert(field).second) throw std::runtime_error("the snapshot has \"" + field + "\" twice");
        if (field == "format") {
            const int64_t format = in.WholeNumber();
            // An older format gets advice to take a new snapshot; a negative number or a later
            // format falls through to the next test and is called unknown.
            if (format >= 0 && format < kSnapshotFormat)
                throw std::runtime_error("the snapshot's format " + std::to_string(format) +
                                         " proves only the categories and is no longer read: take a new snapshot "
                                         "before the run");
            if (format != kSnapshotFormat)
                throw std::runtime_error("the snapshot's format " + std::to_string(format) + " is not known to this qorvat");
            s.format = static_cast<int>(format);
        } else if (field == "serverTime") s.serverTime = TextFrom(in);
        else if (field == "target") s.target = TextFrom(in);
        else if (field == "database") s.database = TextFrom(in);
        else if (field == "sha256") TextFrom(in);  // checked above, on the bytes
        else if (field == "databaseKind") s.databaseKind = static_cast<int32_t>(in.WholeNumber());
        else if (field == "serverProduct") s.serverProduct = TextFrom(in);
        else if (field == "taxCategories") {
            in.BeginArray();
            while (in.NextItem()) s.taxCategories.push_back(TextFrom(in));
        } else if (field == "checksums") {
            in.BeginObject();
            std::string table;
            while (in.NextField(table)) s.checksums[table] = TextFrom(in);
        } else if (field == "tables") {
            in.BeginArray();
            while (in.NextItem()) s.tables.push_back(TableFrom(in));
        } else if (field == "historyDocuments") {
            // The document may be null, and its key is still entered, so a history row without a
            // document differs from one that is absent.
            Pairs(in, [&](const Key& key, JsonPull& row) {
                if (!row.NextItem()) throw std::runtime_error("a history row is not [key, document]");
                s.historyDocuments[key] = row.TextOrNull();
            });
        } else if (field == "documentsMeetingCondition") {
            in.BeginArray();
            while (in.NextItem()) s.documentsMeetingCondition.insert(TextFrom(in));
        } else if (field == "items") {
            Pairs(in, [&](const Key& key, JsonPull& row) {
                ItemRow item;
                if (!row.NextItem()) throw std::runtime_error("an item is not [key, vatctgr, grguideaa, GrGuide]");
                item.vatCategory = CategoryFrom(row);
                if (!row.NextItem()) throw std::runtime_error("an item is not [key, vatctgr, grguideaa, GrGuide]");
                item.groupKey = row.TextOrNull();
                if (!row.NextItem()) throw std::runtime_error("an item is not [key, vatctgr, grguideaa, GrGuide]");
                item.groupGuide = row.TextOrNull();
                s.items[key] = std::move(item);
            });
        } else if (field == "rateRows") s.rateRows = FullRowsFrom(in);
        else if (field == "postingRows") s.postingRows = FullRowsFrom(in);
        else in.Skip();  // a field a later qorvat adds
    }
    in.End();
    // A field left out would otherwise pass as an empty list or a default, and the books would be
    // compared with too little.
    for (const char* required : {"format", "serverTime", "target", "database", "sha256", "databaseKind", "serverProduct", "taxCategories",
                                 "checksums", "tables", "historyDocuments", "documentsMeetingCondition", "items",
                                 "rateRows", "postingRows"})
        if (!seen.count(required)) throw std::runtime_error(std::string("the snapshot has no field \"") + required + "\"");
    return s;
}

// Replaces the file at path only once the new one is complete; until then an earlier snapshot
// there stays as it was.
void SaveSnapshot(const Snapshot& snapshot, const std::string& path) {
    const std::filesystem::path file(path);
    // The partial file lies in the same folder, books.json.partial beside books.json, so that the
    // rename stays within one file system.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // Binary, because the digest and its marker count on a bare line feed, which text mode on
        // Windows would write as two bytes. The block closes the stream before the rename, as
        // Windows may refuse to rename an open file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("the snapshot " + path + " cannot be written");
        out << SnapshotToJson(snapshot);
        // A buffered write may fail only when it is flushed, for instance on a full disk, so the
        // stream is tested after this.
        out.flush();
        if (!out) throw std::runtime_error("the snapshot " + path + " could not be written whole");
    }
    // Written whole under another name first, so that a cut write never
    // leaves a snapshot that looks complete.
    std::error_code ignored;
    // The form with an error code does not throw, which leaves room to remove the partial file
    // before the failure is reported.
    std::filesystem::rename(partial, file, ignored);
    if (ignored) {
        // This overwrites the rename's error code, so the decision to throw has already been made
        // by the test above.
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("the snapshot " + path + " cannot be written");
    }
}

Snapshot LoadSnapshot(const std::string& path) {
    // No text means that the file could not be read; an empty file does give a text and fails
    // later, at the digest.
    const std::optional<std::string> text = ReadFileText(path);
    if (!text) throw std::runtime_error(CannotBeRead("the snapshot", path));
    // Everything thrown while parsing is passed on as one kind of error with the path in front,
    // since the readers themselves do not know which file they read.
    try {
        return SnapshotFromJson(*text);
    } catch (const std::exception& why) {
        throw std::runtime_error("the snapshot " + path + " is not one: " + why.what());
    }
}

}  // namespace qor::companion::safety
