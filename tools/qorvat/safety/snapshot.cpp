#include "safety/snapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "journal/record_format.h"
#include "json_value.h"

namespace qor::companion::safety {
namespace {

using journal::JsonString;

std::string CellJson(const Cell& cell) { return cell ? JsonString(*cell) : "null"; }
std::string CategoryJson(const Category& category) { return category ? std::to_string(*category) : "null"; }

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
            out += JsonString(column) + ":" + CellJson(cell);
        }
        out += "}}";
    }
    return out + "]";
}

// Reading back: every lookup names what it looked for when it is missing.
const JsonValue& Field(const JsonValue& object, const std::string& name) {
    const auto& fields = object.object();
    const auto found = fields.find(name);
    if (found == fields.end()) throw std::runtime_error("the snapshot has no field \"" + name + "\"");
    return found->second;
}

std::string Text(const JsonValue& value, const std::string& what) {
    if (!std::holds_alternative<std::string>(value.data)) throw std::runtime_error(what + " is not a text");
    return value.text();
}

const JsonValue::Array& ArrayOf(const JsonValue& value, const std::string& what) {
    if (!std::holds_alternative<std::shared_ptr<JsonValue::Array>>(value.data))
        throw std::runtime_error(what + " is not a list");
    return value.array();
}

int64_t WholeNumber(const JsonValue& value, const std::string& what) {
    if (!std::holds_alternative<double>(value.data)) throw std::runtime_error(what + " is not a number");
    const double number = value.number();
    if (number != static_cast<double>(static_cast<int64_t>(number)))
        throw std::runtime_error(what + " is not a whole number");
    return static_cast<int64_t>(number);
}

Cell CellFrom(const JsonValue& value, const std::string& what) {
    if (value.isNull()) return std::nullopt;
    return Text(value, what);
}

Category CategoryFrom(const JsonValue& value, const std::string& what) {
    if (value.isNull()) return std::nullopt;
    return static_cast<int32_t>(WholeNumber(value, what));
}

KeyMap<FullRow> FullRowsFrom(const JsonValue& value, const std::string& what) {
    KeyMap<FullRow> rows;
    for (const JsonValue& entry : ArrayOf(value, what)) {
        const Key key = Text(Field(entry, "key"), what + " key");
        FullRow row;
        for (const auto& [column, cell] : Field(entry, "columns").object()) row[column] = CellFrom(cell, what + " " + column);
        rows[key] = std::move(row);
    }
    return rows;
}

}  // namespace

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

std::string SnapshotToJson(const Snapshot& s) {
    std::ostringstream out;
    out << "{\"format\":" << s.format << ",\n\"serverTime\":" << JsonString(s.serverTime)
        << ",\n\"target\":" << JsonString(s.target) << ",\n\"databaseKind\":" << s.databaseKind
        << ",\n\"serverProduct\":" << JsonString(s.serverProduct) << ",\n\"taxCategories\":[";
    for (std::size_t i = 0; i < s.taxCategories.size(); ++i) out << (i ? "," : "") << JsonString(s.taxCategories[i]);
    out << "],\n\"checksums\":{";
    bool first = true;
    for (const auto& [table, sum] : s.checksums) {
        out << (first ? "" : ",") << JsonString(table) << ":" << JsonString(sum);
        first = false;
    }
    out << "},\n\"tables\":[";
    for (std::size_t t = 0; t < s.tables.size(); ++t) {
        const TableRows& table = s.tables[t];
        out << (t ? ",\n" : "\n") << "{\"table\":" << JsonString(table.table)
            << ",\"keyColumn\":" << JsonString(table.keyColumn)
            << ",\"categoryColumn\":" << JsonString(table.categoryColumn) << ",\"rows\":[";
        bool firstRow = true;
        for (const auto& [key, category] : table.categories) {
            out << (firstRow ? "" : ",") << "[" << JsonString(key) << "," << CategoryJson(category) << "]";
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
    for (const auto& [key, item] : s.items) {
        out << (first ? "" : ",") << "[" << JsonString(key) << "," << CategoryJson(item.vatCategory) << ","
            << CellJson(item.groupKey) << "," << CellJson(item.groupGuide) << "]";
        first = false;
    }
    out << "],\n\"rateRows\":" << FullRowsJson(s.rateRows) << ",\n\"postingRows\":" << FullRowsJson(s.postingRows)
        << "}\n";
    return out.str();
}

Snapshot SnapshotFromJson(const std::string& text) {
    const JsonValue root = ParseJson(text);
    if (!std::holds_alternative<std::shared_ptr<JsonValue::Object>>(root.data))
        throw std::runtime_error("the snapshot is not a JSON object");
    Snapshot s;
    s.format = static_cast<int>(WholeNumber(Field(root, "format"), "format"));
    if (s.format != kSnapshotFormat)
        throw std::runtime_error("the snapshot's format " + std::to_string(s.format) + " is not known to this qorvat");
    s.serverTime = Text(Field(root, "serverTime"), "serverTime");
    s.target = Text(Field(root, "target"), "target");
    s.databaseKind = static_cast<int32_t>(WholeNumber(Field(root, "databaseKind"), "databaseKind"));
    s.serverProduct = Text(Field(root, "serverProduct"), "serverProduct");
    for (const JsonValue& entry : ArrayOf(Field(root, "taxCategories"), "taxCategories"))
        s.taxCategories.push_back(Text(entry, "a tax category"));
    for (const auto& [table, sum] : Field(root, "checksums").object()) s.checksums[table] = Text(sum, "a checksum");
    for (const JsonValue& entry : ArrayOf(Field(root, "tables"), "tables")) {
        TableRows table;
        table.table = Text(Field(entry, "table"), "a table's name");
        table.keyColumn = Text(Field(entry, "keyColumn"), "keyColumn of " + table.table);
        table.categoryColumn = Text(Field(entry, "categoryColumn"), "categoryColumn of " + table.table);
        for (const JsonValue& row : ArrayOf(Field(entry, "rows"), "the rows of " + table.table)) {
            const auto& pair = ArrayOf(row, "a row of " + table.table);
            if (pair.size() != 2) throw std::runtime_error("a row of " + table.table + " is not [key, category]");
            table.categories[Text(pair[0], "a key of " + table.table)] =
                CategoryFrom(pair[1], "a category of " + table.table);
        }
        s.tables.push_back(std::move(table));
    }
    for (const JsonValue& row : ArrayOf(Field(root, "historyDocuments"), "historyDocuments")) {
        const auto& pair = ArrayOf(row, "a history row");
        if (pair.size() != 2) throw std::runtime_error("a history row is not [key, document]");
        s.historyDocuments[Text(pair[0], "a history key")] = CellFrom(pair[1], "a history row's document");
    }
    for (const JsonValue& key : ArrayOf(Field(root, "documentsMeetingCondition"), "documentsMeetingCondition"))
        s.documentsMeetingCondition.insert(Text(key, "a document key"));
    for (const JsonValue& row : ArrayOf(Field(root, "items"), "items")) {
        const auto& cells = ArrayOf(row, "an item");
        if (cells.size() != 4) throw std::runtime_error("an item is not [key, vatctgr, grguideaa, GrGuide]");
        s.items[Text(cells[0], "an item's key")] = ItemRow{CategoryFrom(cells[1], "an item's vatctgr"),
                                                           CellFrom(cells[2], "an item's grguideaa"),
                                                           CellFrom(cells[3], "an item's GrGuide")};
    }
    s.rateRows = FullRowsFrom(Field(root, "rateRows"), "rateRows");
    s.postingRows = FullRowsFrom(Field(root, "postingRows"), "postingRows");
    return s;
}

void SaveSnapshot(const Snapshot& snapshot, const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("the snapshot " + path + " cannot be written");
        out << SnapshotToJson(snapshot);
        out.flush();
        if (!out) throw std::runtime_error("the snapshot " + path + " could not be written whole");
    }
    // Written whole under another name first, so that a cut write never
    // leaves a snapshot that looks complete.
    std::error_code ignored;
    std::filesystem::rename(partial, file, ignored);
    if (ignored) {
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("the snapshot " + path + " cannot be written");
    }
}

Snapshot LoadSnapshot(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) throw std::runtime_error("the snapshot " + path + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return SnapshotFromJson(text.str());
    } catch (const std::exception& why) {
        throw std::runtime_error("the snapshot " + path + " is not one: " + why.what());
    }
}

}  // namespace qor::companion::safety
