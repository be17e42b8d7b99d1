#include "undo/undo_inputs.h"

#include <set>

#include "safety/expected_state.h"
#include "safety/row_digest.h"
#include "safety/server_forms.h"
#include "undo/key_condition.h"

namespace qor::companion::undo {
namespace {

// The tables whose rows take their rates and accounts from their category.
const std::set<std::string>& DocumentTables() {
    static const std::set<std::string> tables{"Client", "Supplier", "HistDocHdSal", "InvPrC", "DocHdSal", "DocHdPur"};
    return tables;
}

Category CategoryOf(const safety::Category& category) {
    return category ? Category(*category) : std::nullopt;
}

// The undo names rows by whole-number keys, in ranges: only a key column
// that the server describes as of an integer type is read so, and only keys
// as the server writes a number. A text column's '07' and '7' are two rows,
// and a number would fold them into one.
void CheckKeyColumn(const safety::TableRows& table, const safety::Snapshot& before) {
    const safety::ServerKind kind = safety::ServerKindOf(before.serverProduct);
    for (const safety::ColumnType& column : table.columns) {
        if (!safety::SameColumnName(column.name, table.keyColumn)) continue;
        if (!safety::IsWholeNumberColumn(kind, column))
            throw NotAKey("the key column " + table.keyColumn + " of " + table.table + " is of the type " +
                          column.typeName + ", not a whole number: the undo names rows only by whole-number keys");
    }
}

KeyedCategories Categories(const safety::RowSet& rows, const std::string& table) {
    KeyedCategories out;
    rows.ForEachKey([&](std::size_t at, const safety::Key& key) {
        const int64_t number = KeyOf(key);
        if (std::to_string(number) != key)
            throw NotAKey("the key \"" + key + "\" of " + table + " is not a whole number as the server writes one");
        out[number] = CategoryOf(rows.CategoryAt(at));
    });
    return out;
}

int64_t WholeCell(const safety::FullRow& row, const std::string& column, const std::string& table) {
    const safety::Cell cell = safety::CellOf(row, column);
    if (!cell) throw NotAKey("a row of " + table + " has no " + column);
    return KeyOf(*cell);
}

std::map<int64_t, RateRow> Rates(const safety::KeyMap<safety::FullRow>& rows, const std::string& categoryColumn) {
    std::map<int64_t, RateRow> out;
    for (const auto& [key, row] : rows) {
        const std::optional<double> rate = safety::RateOf(safety::CellOf(row, "VATVal"));
        if (!rate) throw NotAKey("the rate of InvVat row " + key + " is no number");
        out[KeyOf(key)] = {WholeCell(row, categoryColumn, "InvVat"), WholeCell(row, "VATCtgr", "InvVat"), *rate};
    }
    return out;
}

std::map<int64_t, AccountRow> Accounts(const safety::KeyMap<safety::FullRow>& rows, const std::string& categoryColumn) {
    std::map<int64_t, AccountRow> out;
    for (const auto& [key, row] : rows) {
        std::string model;
        for (const char* column : safety::kPostingCopyColumns) {
            const safety::Cell cell = safety::CellOf(row, column);
            // A NULL and an empty text are two things to a copy.
            model += (cell ? "=" + *cell : std::string("~")) + "|";
        }
        out[KeyOf(key)] = {WholeCell(row, categoryColumn, "APMdlAcs"), model};
    }
    return out;
}

std::string CategoryColumn(const safety::Snapshot& snapshot, const std::string& table, const char* fallback) {
    const safety::TableRows* rows = snapshot.Table(table);
    return rows ? rows->categoryColumn : fallback;
}

}  // namespace

UndoInputs UndoInputsOf(const safety::Snapshot& before, const safety::Snapshot& now, const safety::RunClaim& run) {
    UndoInputs in;
    for (const safety::TableRows& table : before.tables) {
        const safety::TableRows* current = now.Table(table.table);
        if (!current) throw NotAKey("the table " + table.table + " was not read");
        if (current->keyColumn != table.keyColumn)
            throw NotAKey("the table " + table.table + " was read by " + current->keyColumn + ", the snapshot by " +
                          table.keyColumn);
        CheckKeyColumn(table, before);
        in.tables.push_back({table.table, table.keyColumn, table.categoryColumn, Categories(table.rows, table.table),
                             Categories(current->rows, table.table), DocumentTables().count(table.table) > 0});
    }
    const std::string rateCategory = CategoryColumn(before, in.ratesTable, "TaxCat");
    const std::string accountCategory = CategoryColumn(before, in.accountsTable, "TaxCategory");
    in.ratesBefore = Rates(before.rateRows, rateCategory);
    in.ratesNow = Rates(now.rateRows, rateCategory);
    in.accountsBefore = Accounts(before.postingRows, accountCategory);
    in.accountsNow = Accounts(now.postingRows, accountCategory);
    if (run.kind == safety::RunKind::Transfer)
        for (const safety::ClaimedRegime& regime : run.regimes)
            if (regime.ran && regime.oldRatesTo != regime.inUse) in.copiedInto[regime.oldRatesTo] = regime.inUse;
    return in;
}

}  // namespace qor::companion::undo
