/*
 * Gathers a Snapshot of the books through one session: the category lists, the server's clock and
 * database name, the tax tables, the item table and last the checksums. ReadSnapshot and
 * ReadBooksHere share ReadBooks and differ in the transaction: the first opens a read-only one and
 * rolls it back, the second reads in whatever the session has open. The server's product gives the
 * ServerKind, which picks the SQL forms of each step. Every table read adds its TableRows to the
 * snapshot, and some also fill a map of rows beside it.
 */
#include "safety/read/snapshot_reader.h"

#include <stdexcept>

#include "dialogs/value_list.h"
#include "safety/read/copy_defaults.h"
#include "safety/read/rate_reader.h"
#include "safety/read/table_reader.h"

namespace qor::qorvat::safety {
namespace {

// Only Oracle's checksum uses these columns; the other forms sum the table without them. InvVat
// and APMdlAcs are tested before the loop, which would give them the key and category alone.
std::vector<std::string> ChecksumColumns(const std::string& table, const std::string& keyColumn) {
    if (SameColumnName(table, "InvVat")) return {keyColumn, "VATCtgr", "VATVal", "TaxCat"};
    if (SameColumnName(table, "APMdlAcs"))
        return {keyColumn, "PostModelID", "AccTypeAA", "AccModelID", "TaxCategory", "AccountCode"};
    if (SameColumnName(table, kItemTable.name)) return {keyColumn, "vatctgr", "grguideaa", "GrGuide"};
    for (const TaxTable& t : kTaxTables)
        if (SameColumnName(table, t.name)) return {keyColumn, t.categoryColumn};
    return {keyColumn};
}

std::map<std::string, std::string> Checksums(standin::StandinSession& session, ServerKind kind,
                                             const std::map<std::string, std::string>& keyColumns) {
    std::map<std::string, std::string> sums;
    std::vector<std::string> tables;
    for (const TaxTable& t : kTaxTables) tables.push_back(t.name);
    tables.push_back(kItemTable.name);
    for (const std::string& table : tables) {
        const std::string query = ChecksumQuery(kind, table, ChecksumColumns(table, KeyColumnOf(keyColumns, table)));
        // A server without a checksum form leaves the table out of the map rather than storing an
        // empty sum.
        if (query.empty()) continue;
        sums[table] = ScalarText(session, query);
    }
    return sums;
}

std::vector<std::string> ConfiguredLeftOut(const SnapshotOptions& options, const std::string& table) {
    // Compared name by name, because a lookup in the map would miss a table configured in another
    // letter case.
    for (const auto& [name, columns] : options.leftOut)
        if (SameColumnName(name, table)) return columns;
    return {};
}

// Rolls the read-only transaction back whatever happens in it.
class ReadOnlyTransaction {
public:
    explicit ReadOnlyTransaction(standin::StandinSession& session, ServerKind kind) : session_(session) {
        session_.BeginUnitOfWork();
        const std::string statement = ReadOnlyTransactionStatement(kind);
        if (!statement.empty()) {
            int32_t unused = 0;
            if (session_.ExecuteSql(statement, Value::null(), unused) != 0) {
                // A constructor that throws gets no destructor call, so the unit of work is ended
                // here. The error text is taken first, before the session is used again.
                const std::string why = session_.LastError();
                session_.EndUnitOfWork(false);
                throw std::runtime_error("the read-only transaction could not be opened: " + why);
            }
        }
    }
    ~ReadOnlyTransaction() {
        // An exception leaving a destructor would end the program, and this one also runs while a
        // failed read unwinds.
        try {
            session_.EndUnitOfWork(false);
        } catch (...) {
        }
    }
    ReadOnlyTransaction(const ReadOnlyTransaction&) = delete;
    ReadOnlyTransaction& operator=(const ReadOnlyTransaction&) = delete;

private:
    standin::StandinSession& session_;
};

std::vector<std::string> CategoryList(standin::StandinSession& session, const char* name) {
    const auto dictionary = session.Dictionary();
    // Each step may yield null; a missing dictionary or field gives an empty list, not an error.
    const auto fields = dictionary ? dictionary->Fields() : nullptr;
    const auto field = fields ? fields->Item(name) : nullptr;
    return field ? dialogs::SplitValueList(field->ValueList()) : std::vector<std::string>{};
}

// Everything a snapshot holds, in whatever transaction the session is in.
Snapshot ReadBooks(standin::StandinSession& session, const SnapshotOptions& asked, ServerKind kind,
                   const std::string& serverProduct) {
    // A copy, since the rights are set from what this server answers, whatever the caller put
    // there.
    SnapshotOptions options = asked;
    const std::string rightsQuery = HashRightsQuery(kind);
    options.rights = HashRightsOf(kind, rightsQuery.empty() ? "" : ScalarText(session, rightsQuery));
    Snapshot s;
    s.target = options.target;
    s.databaseKind = session.DatabaseKind();
    s.serverProduct = serverProduct;
    s.taxCategories = CategoryList(session, "TradePerson.TaxCat");
    s.vatCategories = CategoryList(session, "SKMaterial.VATCtgr");
    const std::string timeQuery = ServerTimeQuery(kind);
    // A server of kind Other has no clock query and stops here, before any table is read.
    if (timeQuery.empty())
        throw std::runtime_error("the server \"" + s.serverProduct + "\" is not one whose clock qorvat can read");
    s.serverTime = ScalarText(session, timeQuery);
    s.database = ScalarText(session, DatabaseNameQuery(kind));
    // The tax tables and the item table, so that number runs from 1 to this total.
    const std::size_t tables = kTaxTables.size() + 1;
    const auto reading = [&](const std::string& table, std::size_t number) {
        if (options.progress) options.progress(table, number, tables, 0);
    };
    std::size_t number = 0;
    for (const TaxTable& table : kTaxTables) {
        reading(table.name, ++number);
        const std::string key = KeyColumnOf(options.keyColumns, table.name);
        if (SameColumnName(table.name, "InvVat")) {
            s.tables.push_back(ReadFull(session, kind, table, key, s.rateRows, options.formsOf >= 4));
            // A snapshot of format 3 holds each rate as the driver's text of it.
            s.rateScale = options.formsOf >= 4 ? DecimalScaleOf(s.tables.back(), "VATVal")
                                                 : ReadRateTexts(session, key, s.rateRows);
        }
        else if (SameColumnName(table.name, "APMdlAcs"))
            s.tables.push_back(ReadFull(session, kind, table, key, s.postingRows, options.formsOf >= 4));
        else if (SameColumnName(table.name, "HistDocHdSal"))
            s.tables.push_back(ReadHistory(session, kind, options, table, key, Telling(options, table.name, number, tables),
                                           s.historyDocuments));
        else if (SameColumnName(table.name, "DocHdSal"))
            s.tables.push_back(ReadDocuments(session, kind, options, table, key, Telling(options, table.name, number, tables),
                                             s.documentsMeetingCondition));
        else s.tables.push_back(ReadCategories(session, kind, options, table, key, Telling(options, table.name, number, tables)));
        // What the run's copies must hold beyond their copied columns; a
        // check goes by the snapshot's, as the catalogue stood before the run.
        if ((SameColumnName(table.name, "InvVat") || SameColumnName(table.name, "APMdlAcs")) && !options.sink)
            ReadCopyDefaults(session, kind, s.tables.back(), ConfiguredLeftOut(options, table.name));
    }

    const std::string itemKey = KeyColumnOf(options.keyColumns, kItemTable.name);
    reading(kItemTable.name, ++number);
    // The item table is no member of kTaxTables, so its TableRows is named here and filled by
    // ReadDigested.
    TableRows items = Named(kItemTable.name, itemKey, kItemTable.categoryColumn);
    if (options.sink)
        ReadDigested(session, kind, options, items, Telling(options, kItemTable.name, number, tables));
    else
        ReadDigested(session, kind, options, items, Telling(options, kItemTable.name, number, tables),
                     ", grguideaa, GrGuide", [&](const std::vector<Value>& row, const Category& vat) {
                         // The two columns added to the select list come back at 3 and 4, behind
                         // the key at 0 and the others ReadDigested asks for itself.
                         s.items[KeyOfValue(row.at(0))] = ItemRow{vat, CellOfValue(row.at(3)), CellOfValue(row.at(4))};
                     });
    s.tables.push_back(std::move(items));
    // Read last, in the same transaction as the rows where the session has one open.
    s.checksums = Checksums(session, kind, options.keyColumns);
    return s;
}

}  // namespace

Snapshot ReadSnapshot(standin::StandinSession& session, const SnapshotOptions& options) {
    // Asked before the transaction opens, because the kind decides the statement that makes it
    // read only. The rollback comes when transaction goes out of scope, after the snapshot is
    // built or a read has thrown.
    const std::string product = ServerProduct(session);
    const ServerKind kind = ServerKindOf(product);
    const ReadOnlyTransaction transaction(session, kind);
    return ReadBooks(session, options, kind, product);
}

// For a caller with a unit of work open: the reads see its own uncommitted changes, and ending it
// stays with the caller.
Snapshot ReadBooksHere(standin::StandinSession& session, const SnapshotOptions& options) {
    const std::string product = ServerProduct(session);
    return ReadBooks(session, options, ServerKindOf(product), product);
}

// Opens no transaction either. On a server of kind Other the map comes back empty, where a read of
// the books would throw.
std::map<std::string, std::string> ReadChecksums(standin::StandinSession& session,
                                                 const std::map<std::string, std::string>& keyColumns) {
    return Checksums(session, ServerKindOf(ServerProduct(session)), keyColumns);
}

}  // namespace qor::qorvat::safety
