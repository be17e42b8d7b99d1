#include "undo/undo_inputs.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>
#include <set>

#include "safety/check/expected_state.h"
#include "safety/read/row_digest.h"
#include "safety/read/server_forms.h"
#include "undo/key_condition.h"

namespace qor::qorvat::undo {
namespace {

// The tables whose rows take their rates and accounts from their category.
const std::set<std::string>& DocumentTables() {
    static const std::set<std::string> tables{"Client", "Supplier", "HistDocHdSal", "InvPrC", "DocHdSal", "DocHdPur"};
    return tables;
}

Category CategoryOf(const safety::Category& category) {
    return category ? Category(*category) : std::nullopt;
}

// The table's key column as the server described it; none when the
// snapshot has no description of it.
const safety::ColumnType* KeyColumnOf(const safety::TableRows& table) {
    for (const safety::ColumnType& column : table.columns)
        if (safety::SameColumnName(column.name, table.keyColumn)) return &column;
    return nullptr;
}

// Only a key column that the server describes as of whole numbers (the
// snapshot's own rule) is read as numbers and named in ranges. Any other
// key is the server's text, bound as it is: a text column's '07' and '7'
// are two rows, and a number would fold them into one. A key column the
// snapshot does not describe is one of texts too: a text never folds two
// keys, where a number might.
KeyNames NamesOf(const safety::TableRows& before, const safety::TableRows& now, const safety::Snapshot& snapshot) {
    const safety::ServerKind kind = safety::ServerKindOf(snapshot.serverProduct);
    const safety::ColumnType* column = KeyColumnOf(before);
    if (column && safety::IsWholeNumberColumn(kind, *column)) return {};
    std::set<std::string> texts;
    before.rows.ForEachKey([&](std::size_t, const safety::Key& key) { texts.insert(key); });
    now.rows.ForEachKey([&](std::size_t, const safety::Key& key) { texts.insert(key); });
    const std::optional<safety::ColumnClass> c = column ? std::optional(safety::ClassOf(kind, *column)) : std::nullopt;
    const bool number = c == safety::ColumnClass::Decimal || c == safety::ColumnClass::Float;
    return KeyNames(std::move(texts), !number);
}

int64_t NumberOf(const KeyNames& names, const std::string& key, const std::string& table) {
    const std::optional<int64_t> number = names.NumberOf(key);
    if (!number) throw NotAKey("the key \"" + key + "\" of " + table + " was not read with its rows");
    return *number;
}

KeyedCategories Categories(const safety::RowSet& rows, const KeyNames& names, const std::string& table) {
    // Whole keys are taken as they stand, runs and codes.
    if (rows.WholeKeys() && !names.AreTexts()) return KeyedCategories(rows);
    // Texts are numbered in their bytes' order, not the rows': added in that
    // order, each row goes at the end.
    std::vector<std::pair<int64_t, Category>> numbered;
    numbered.reserve(rows.size());
    rows.ForEachKey([&](std::size_t at, const safety::Key& key) {
        numbered.emplace_back(NumberOf(names, key, table), CategoryOf(rows.CategoryAt(at)));
    });
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    KeyedCategories out;
    for (const auto& [key, category] : numbered) out[key] = category;
    return out;
}

int64_t WholeCell(const safety::FullRow& row, const std::string& column, const std::string& table) {
    const safety::Cell cell = safety::CellOf(row, column);
    if (!cell) throw NotAKey("a row of " + table + " has no " + column);
    return KeyOf(*cell);
}

std::map<int64_t, RateRow> Rates(const safety::KeyMap<safety::FullRow>& rows, const std::string& categoryColumn,
                                 const KeyNames& names) {
    std::map<int64_t, RateRow> out;
    for (const auto& [key, row] : rows) {
        const std::optional<double> rate = safety::RateOf(safety::CellOf(row, "VATVal"));
        if (!rate) throw NotAKey("the rate of InvVat row " + key + " is no number");
        out[NumberOf(names, key, "InvVat")] = {WholeCell(row, categoryColumn, "InvVat"),
                                               WholeCell(row, "VATCtgr", "InvVat"), *rate,
                                               *safety::CellOf(row, "VATVal")};
    }
    return out;
}

std::map<int64_t, AccountRow> Accounts(const safety::KeyMap<safety::FullRow>& rows, const std::string& categoryColumn,
                                       const KeyNames& names) {
    std::map<int64_t, AccountRow> out;
    for (const auto& [key, row] : rows) {
        std::string model;
        for (const char* column : safety::kPostingCopyColumns) {
            const safety::Cell cell = safety::CellOf(row, column);
            // A NULL and an empty text are two things to a copy.
            model += (cell ? "=" + *cell : std::string("~")) + "|";
        }
        out[NumberOf(names, key, "APMdlAcs")] = {WholeCell(row, categoryColumn, "APMdlAcs"), model};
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
    in.server = safety::ServerKindOf(before.serverProduct);
    for (const safety::TableRows& table : before.tables) {
        const safety::TableRows* current = now.Table(table.table);
        if (!current) throw NotAKey("the table " + table.table + " was not read");
        if (current->keyColumn != table.keyColumn)
            throw NotAKey("the table " + table.table + " was read by " + current->keyColumn + ", the snapshot by " +
                          table.keyColumn);
        const KeyNames names = NamesOf(table, *current, before);
        in.tables.push_back({table.table, table.keyColumn, table.categoryColumn,
                             Categories(table.rows, names, table.table),
                             Categories(current->rows, names, table.table),
                             DocumentTables().count(table.table) > 0, names});
    }
    const auto namesOf = [&in](const std::string& table) {
        for (const CategoryRows& t : in.tables)
            if (t.table == table) return t.names;
        return KeyNames();
    };
    const std::string rateCategory = CategoryColumn(before, in.ratesTable, "TaxCat");
    const std::string accountCategory = CategoryColumn(before, in.accountsTable, "TaxCategory");
    in.ratesBefore = Rates(before.rateRows, rateCategory, namesOf(in.ratesTable));
    in.ratesNow = Rates(now.rateRows, rateCategory, namesOf(in.ratesTable));
    in.accountsBefore = Accounts(before.postingRows, accountCategory, namesOf(in.accountsTable));
    in.accountsNow = Accounts(now.postingRows, accountCategory, namesOf(in.accountsTable));
    if (run.kind == safety::RunKind::Transfer)
        for (const safety::ClaimedRegime& regime : run.regimes)
            if (regime.ran && regime.oldRatesTo != regime.inUse) in.copiedInto[regime.oldRatesTo] = regime.inUse;
    return in;
}

}  // namespace qor::qorvat::undo
