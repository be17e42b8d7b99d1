// The snapshot file as qorvat writes it, format 4, streamed to its file
// with its own digest worked out as it goes: the text of a million
// documents' snapshot is never held whole.
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/base64.h"
#include "base/sha256.h"
#include "json/json_text.h"
#include "safety/snapshot/snapshot.h"
#include "safety/snapshot/snapshot_form.h"

namespace qor::qorvat::safety {
namespace {

// Gathers the text in pieces, hashes it and hands it on in blocks.
class HashedOutput {
public:
    explicit HashedOutput(std::ostream& out) : out_(out) {}
    HashedOutput& operator<<(std::string_view text) {
        pending_ += text;
        if (pending_.size() >= kBlock) Flush();
        return *this;
    }
    HashedOutput& operator<<(int64_t number) { return *this << std::string_view(std::to_string(number)); }
    // Writes what is left and then the digest of all of it, as the last
    // field; returns the digest of the whole file, that field included.
    std::string Close() {
        Flush();
        Sha256 file = sha_;
        const std::string tail = std::string(kDigestField) + sha_.HexDigest() + "\"}\n";
        out_ << tail;
        file.Update(tail);
        return file.HexDigest();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    void Flush() {
        sha_.Update(pending_);
        out_ << pending_;
        pending_.clear();
    }
    std::ostream& out_;
    Sha256 sha_;
    std::string pending_;
};

std::string Text(std::string_view text) { return JsonTextOrBytes(text); }
// A text that is a field's name, where only a string can stand: a name that
// is no UTF-8 is refused rather than written into a file no reader takes.
std::string Name(std::string_view name) {
    if (!IsWellFormedUtf8(name)) throw std::runtime_error("the name " + JsonTextOrBytes(name) + " is no UTF-8 text");
    return JsonQuoted(name);
}
std::string_view KeysForm(bool wholeKeys) { return wholeKeys ? kWholeKeys : kTextKeys; }
std::string CellJson(const Cell& cell) { return cell ? Text(*cell) : "null"; }
std::string CategoryJson(const Category& category) { return category ? std::to_string(*category) : "null"; }

void FullRows(HashedOutput& out, const KeyMap<FullRow>& rows) {
    out << "[";
    bool firstRow = true;
    for (const auto& [key, row] : rows) {
        out << (firstRow ? "\n  " : ",\n  ") << "{\"key\":" << Text(key) << ",\"columns\":{";
        firstRow = false;
        bool first = true;
        for (const auto& [column, cell] : row) {
            out << (first ? "" : ",") << Name(column) << ":" << CellJson(cell);
            first = false;
        }
        out << "}}";
    }
    out << "]";
}

// {name: value, ...} of a map, each value as json(value) writes it.
template <class Map, class Json>
void NamedFields(HashedOutput& out, const Map& fields, Json json) {
    out << "{";
    bool first = true;
    for (const auto& [name, value] : fields) {
        out << (first ? "" : ",") << Name(name) << ":" << json(value);
        first = false;
    }
    out << "}";
}

void Names(HashedOutput& out, const std::vector<std::string>& names) {
    out << "[";
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? "," : "") << Text(names[i]);
    out << "]";
}

void Columns(HashedOutput& out, const std::vector<ColumnType>& columns) {
    out << "[";
    for (std::size_t i = 0; i < columns.size(); ++i)
        out << (i ? ",[" : "[") << Text(columns[i].name) << "," << int64_t{columns[i].sqlType} << ","
            << Text(columns[i].typeName) << "," << int64_t{columns[i].scale} << "]";
    out << "]";
}

// Whole keys as [first, count, category] of consecutive keys of one
// category; text keys as [key, category], one a row.
void Rows(HashedOutput& out, const RowSet& rows) {
    out << "[";
    bool first = true;
    if (rows.WholeKeys()) {
        rows.ForEachRange([&](const RowSet::Range& range) {
            out << (first ? "[" : ",[") << range.first << "," << static_cast<int64_t>(range.count) << ","
                << CategoryJson(range.category) << "]";
            first = false;
        });
    } else {
        rows.ForEachKey([&](std::size_t at, const Key& key) {
            out << (first ? "[" : ",[") << Text(key) << "," << CategoryJson(rows.CategoryAt(at)) << "]";
            first = false;
        });
    }
    out << "]";
}

// The rows' digests in their order, kDigestsPerText to a text.
void Digests(HashedOutput& out, const RowSet& rows) {
    out << "[";
    std::string bytes, text;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Digest* digest = rows.DigestAt(at);
        const Digest none{};
        bytes.append(reinterpret_cast<const char*>((digest ? digest : &none)->data()), none.size());
        if (bytes.size() == kDigestsPerText * none.size() || at + 1 == rows.size()) {
            text.clear();
            AppendBase64(bytes, text);
            out << (at < kDigestsPerText ? "\"" : ",\n\"") << text << "\"";
            bytes.clear();
        }
    }
    out << "]";
}

void Table(HashedOutput& out, const TableRows& table) {
    out << "{\"table\":" << Text(table.table) << ",\"keyColumn\":" << Text(table.keyColumn)
        << ",\"categoryColumn\":" << Text(table.categoryColumn) << ",\"columns\":";
    Columns(out, table.columns);
    out << ",\"leftOut\":";
    Names(out, table.leftOut);
    out << ",\"notCovered\":";
    Names(out, table.notCovered);
    if (table.digested) {
        out << ",\"coverage\":[";
        for (std::size_t i = 0; i < table.coverage.size(); ++i)
            out << (i ? ",[" : "[") << Text(table.coverage[i].column) << ",\"" << CoverageName(table.coverage[i].how)
                << "\"]";
        out << "]";
    } else {
        out << ",\"copyDefaults\":";
        NamedFields(out, table.copyDefaults, CellJson);
    }
    out << ",\"digested\":" << int64_t{table.digested ? 1 : 0} << ",\"keys\":\""
        << KeysForm(table.rows.WholeKeys()) << "\",\"rows\":";
    Rows(out, table.rows);
    if (table.digested) {
        out << ",\n\"digests\":";
        Digests(out, table.rows);
    }
    out << "}";
}

}  // namespace

std::string WriteSnapshot(const Snapshot& s, std::ostream& stream) {
    HashedOutput out(stream);
    out << "{\"format\":" << int64_t{s.format} << ",\n\"serverTime\":" << Text(s.serverTime)
        << ",\n\"target\":" << Text(s.target) << ",\n\"database\":" << Text(s.database)
        << ",\n\"server\":" << Text(s.server)
        << ",\n\"databaseKind\":" << int64_t{s.databaseKind} << ",\n\"serverProduct\":" << Text(s.serverProduct)
        << ",\n\"taxCategories\":";
    Names(out, s.taxCategories);
    out << ",\n\"vatCategories\":";
    Names(out, s.vatCategories);
    out << ",\n\"checksums\":";
    NamedFields(out, s.checksums, [](const std::string& sum) { return Text(sum); });
    out << ",\n\"tables\":[";
    bool first = true;
    for (std::size_t t = 0; t < s.tables.size(); ++t) {
        out << (t ? ",\n" : "\n");
        Table(out, s.tables[t]);
    }
    out << "],\n\"historyDocuments\":{\"keys\":\"" << KeysForm(s.historyDocuments.WholeKeys()) << "\",\"rows\":[";
    first = true;
    s.historyDocuments.ForEach([&](const Key& key, const Cell& document) {
        out << (first ? "[" : ",[") << Text(key) << "," << CellJson(document) << "]";
        first = false;
    });
    out << "]},\n\"documentsMeetingCondition\":{\"keys\":\"" << KeysForm(s.documentsMeetingCondition.WholeKeys())
        << "\",\"rows\":";
    Rows(out, s.documentsMeetingCondition);
    out << "},\n\"items\":[";
    first = true;
    for (const auto& [key, item] : s.items) {
        out << (first ? "[" : ",[") << Text(key) << "," << CategoryJson(item.vatCategory) << ","
            << CellJson(item.groupKey) << "," << CellJson(item.groupGuide) << "]";
        first = false;
    }
    out << "],\n\"rateRows\":";
    FullRows(out, s.rateRows);
    out << ",\n\"postingRows\":";
    FullRows(out, s.postingRows);
    return out.Close();
}

}  // namespace qor::qorvat::safety
