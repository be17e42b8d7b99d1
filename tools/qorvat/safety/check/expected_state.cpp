#include "safety/check/expected_state.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "base/whole_number.h"
#include "items/item_statements.h"

namespace qor::qorvat::safety {
namespace {

using CategoryMap = RowSet;

// The state as the run works through it, one step at a time.
struct Books {
    std::map<std::string, CategoryMap> categories;
    KeyMap<FullRow> rateRows;
    KeyMap<FullRow> postingRows;
    std::vector<AddedRow> added;
    std::map<std::string, std::set<int32_t>> addedInto;
    std::vector<std::string> notes;
    std::vector<ModelMove> moves;

    CategoryMap& Of(const std::string& table) { return categories[table]; }
};

// Moves to `to` the rows of a table for which `moves(at, category)` holds,
// and notes the step.
template <class Moves>
void MoveAt(Books& books, const std::string& table, int32_t from, int32_t to, Moves moves) {
    ModelMove step{table, from, to};
    CategoryMap& rows = books.Of(table);
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Category category = rows.CategoryAt(at);
        if (!moves(at, category)) continue;
        ++step.matched;
        if (category != to) ++step.changed;
        rows.SetCategoryAt(at, to);
    }
    books.moves.push_back(std::move(step));
}

// The same where `moves(key, category)` holds.
template <class Moves>
void MoveWhere(Books& books, const std::string& table, int32_t from, int32_t to, Moves moves) {
    const CategoryMap& rows = books.Of(table);
    MoveAt(books, table, from, to,
           [&](std::size_t at, const Category& category) { return moves(rows.KeyAt(at), category); });
}

void Move(Books& books, const std::string& table, int32_t from, int32_t to) {
    MoveAt(books, table, from, to, [&](std::size_t, const Category& category) { return category == from; });
}

// Rows of a category in use, whether the snapshot's or copies written earlier in the same run.
template <class Visit>
void ForEachRowOf(Books& books, const std::string& table, KeyMap<FullRow>& rows, int32_t category, Visit visit) {
    const CategoryMap& categories = books.Of(table);
    for (auto& [key, row] : rows) {
        const std::optional<std::size_t> found = categories.Find(key);
        if (found && categories.CategoryAt(*found) == category) visit(row, key);
    }
    for (AddedRow& copy : books.added)
        if (copy.table == table && copy.category == category) visit(copy.copied, copy.source);
}

template <std::size_t N>
void CopyRows(Books& books, const std::string& table, KeyMap<FullRow>& rows, const std::array<const char*, N>& columns,
              int32_t from, int32_t to) {
    std::vector<AddedRow> copies;
    ForEachRowOf(books, table, rows, from, [&](const FullRow& row, const Key& source) {
        AddedRow copy{table, to, {}, source};
        for (const char* column : columns) copy.copied[column] = CellOf(row, column);
        copies.push_back(std::move(copy));
    });
    for (AddedRow& copy : copies) books.added.push_back(std::move(copy));
    books.addedInto[table].insert(to);
}

void Switch(const RunClaim& run, Books& books) {
    if (!run.ran) return;
    for (const TaxTable& table : kTaxTables) {
        // One table after the other, the rows of the category in use leave
        // its code before the new rates' rows take one; a row that lands on
        // the new rates' code is taken along by the second move.
        Move(books, table.name, run.oldCat, run.toOldCat);
        Move(books, table.name, run.newCat, run.toNewCat);
    }
}

void Transfer(const Snapshot& before, const RunClaim& run, Books& books) {
    for (const ClaimedRegime& regime : run.regimes) {
        if (!regime.ran) continue;
        const int32_t from = regime.inUse;
        const int32_t to = regime.oldRatesTo;
        // The old rates are kept under the old-rates category before the
        // category in use takes the new ones.
        CopyRows(books, "InvVat", books.rateRows, kRateCopyColumns, from, to);
        for (std::size_t vat = 0; vat < regime.rates.size(); ++vat) {
            if (!(regime.rates[vat] > 0.0)) continue;
            ForEachRowOf(books, "InvVat", books.rateRows, from, [&](FullRow& row, const Key&) {
                const Cell vatCategory = CellOf(row, "VATCtgr");
                if (vatCategory && *vatCategory == std::to_string(vat))
                    SetColumn(row, "VATVal", NumberText(regime.rates[vat]));
            });
        }
        // A document that moves takes its history with it, whatever
        // category a history row had of its own: the document decides.
        const CategoryMap& documents = books.Of("DocHdSal");
        const auto moves = [&](const Key& document, const Category& category) {
            return category == from && before.documentsMeetingCondition.Has(document);
        };
        MoveWhere(books, "HistDocHdSal", from, to, [&](const Key& key, const Category&) {
            const Cell document = before.historyDocuments.DocumentOf(key);
            if (!document) return false;
            const std::optional<std::size_t> found = documents.Find(*document);
            return found && moves(*document, documents.CategoryAt(*found));
        });
        if (to != from) Move(books, "InvPrC", from, to);
        MoveWhere(books, "DocHdSal", from, to, moves);
        CopyRows(books, "APMdlAcs", books.postingRows, kPostingCopyColumns, from, to);
        if (to != from) Move(books, "DocHdPur", from, to);
    }
}

void Items(const Snapshot& before, const RunClaim& run, const std::optional<KeySet>& selectedItems, Books& books) {
    if (!run.ran) return;
    if (run.itemKeys) {
        // The rows the statement took, as its run read them under its lock:
        // group members included, each still in the category it left.
        const KeySet taken(run.itemKeys->begin(), run.itemKeys->end());
        MoveWhere(books, kItemTable.name, run.currentCategory.value_or(-1), run.newCategory,
                  [&](const Key& key, const Category& category) { return taken.count(key) && category == run.currentCategory; });
        return;
    }
    KeySet selected;
    if (const std::optional<KeySet> listed = KeysOfList(run.keys)) {
        selected = *listed;
    } else if (selectedItems) {
        selected = *selectedItems;
        books.notes.push_back(
            "τα είδη επιλέχθηκαν με εντολή SELECT, που κανένας διακομιστής δεν μπορεί να εκτελέσει ξανά στις γραμμές "
            "του στιγμιότυπου· θεωρούνται επιλεγμένα όσα πέρασαν από την παλιά κατηγορία στη νέα, και αναφέρονται "
            "χωριστά");
    } else {
        throw ClaimError("the item change chose its items by a statement, and its keys were not read");
    }
    // The selected items, and the members of the selected groups: items whose
    // group head is selected and marked as a head.
    KeySet changed = selected;
    for (const auto& [key, item] : before.items) {
        if (!item.groupKey || !selected.count(*item.groupKey)) continue;
        const auto head = before.items.find(*item.groupKey);
        if (head != before.items.end() && head->second.groupGuide && *head->second.groupGuide == "1") changed.insert(key);
    }
    Category current = run.currentCategory;
    if (!current) {
        // As the item check reads it: the category the selected items share.
        for (const Key& key : selected)
            if (const auto item = before.items.find(key); item != before.items.end()) {
                current = item->second.vatCategory;
                break;
            }
        if (!current) {
            books.notes.push_back("κανένα από τα επιλεγμένα είδη δεν υπήρχε στο στιγμιότυπο: η εκτέλεση δεν αλλάζει τίποτα");
            return;
        }
    }
    // Items of the selected groups in another category are left as they are.
    MoveWhere(books, kItemTable.name, current.value_or(-1), run.newCategory,
              [&](const Key& key, const Category& category) { return changed.count(key) && category == current; });
}

}  // namespace

const TableRows* ExpectedState::Table(const std::string& name) const {
    for (const TableRows& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

bool ChoseItemsByStatement(const RunClaim& run) {
    return run.kind == RunKind::Items && !run.itemKeys && !KeysOfList(run.keys);
}

KeySet StatementItems(const Snapshot& before, const RunClaim& run, const Snapshot& found) {
    KeySet chosen;
    const TableRows* was = before.Table(kItemTable.name);
    const TableRows* is = found.Table(kItemTable.name);
    if (!was || !is || !run.ran) return chosen;
    const Category to = run.newCategory;
    was->rows.ForEachKey([&](std::size_t at, const Key& key) {
        const Category category = was->rows.CategoryAt(at);
        const std::optional<std::size_t> now = is->rows.Find(key);
        if (!now || is->rows.CategoryAt(*now) != to || category == to) return;
        if (run.currentCategory && category != run.currentCategory) return;
        chosen.insert(key);
    });
    return chosen;
}

std::optional<KeySet> KeysOfList(const std::string& keys) {
    if (items::IsSelectStatement(keys)) return std::nullopt;
    KeySet set;
    std::size_t at = 0;
    while (at <= keys.size()) {
        const std::size_t comma = std::min(keys.find(',', at), keys.size());
        std::string word = keys.substr(at, comma - at);
        const std::size_t first = word.find_first_not_of(" \t");
        const std::size_t last = word.find_last_not_of(" \t");
        if (first == std::string::npos) return std::nullopt;
        word = word.substr(first, last - first + 1);
        const std::optional<long long> value = WholeNumberOf<long long>(word);
        if (!value) return std::nullopt;
        set.insert(std::to_string(*value));
        at = comma + 1;
    }
    return set;
}

ExpectedState ExpectedAfter(const Snapshot& before, const RunClaim& run, const std::optional<KeySet>& selectedItems) {
    Books books;
    for (const TableRows& table : before.tables) books.categories[table.table] = table.rows.WithoutDigests();
    books.rateRows = before.rateRows;
    books.postingRows = before.postingRows;
    switch (run.kind) {
        case RunKind::Switch: Switch(run, books); break;
        case RunKind::Transfer: Transfer(before, run, books); break;
        case RunKind::Items: Items(before, run, selectedItems, books); break;
    }

    ExpectedState expected;
    // The full rows carry the category their table's rows now have.
    const auto withCategories = [&](KeyMap<FullRow> rows, const std::string& table, const char* column) {
        const CategoryMap& categories = books.categories[table];
        for (auto& [key, row] : rows)
            if (const std::optional<std::size_t> at = categories.Find(key)) {
                const Category category = categories.CategoryAt(*at);
                SetColumn(row, column, category ? Cell(std::to_string(*category)) : Cell());
            }
        return rows;
    };
    expected.rateRows = withCategories(books.rateRows, "InvVat", "TaxCat");
    expected.postingRows = withCategories(books.postingRows, "APMdlAcs", "TaxCategory");
    // The categories only: the digests and the columns are the snapshot's,
    // and a copy of them per row would double what a large company's check holds.
    for (const TableRows& table : before.tables)
        expected.tables.push_back(
            {table.table, table.keyColumn, table.categoryColumn, std::move(books.categories[table.table]), {}, {}, {}, {}, false});
    expected.added = std::move(books.added);
    expected.addedInto = std::move(books.addedInto);
    expected.moves = std::move(books.moves);
    expected.notes = std::move(books.notes);
    return expected;
}

RateCells RateCellsOf(const KeyMap<FullRow>& rateRows, const std::vector<AddedRow>& added) {
    RateCells rates;
    const auto code = [](const Cell& cell) {
        Category category;
        int32_t value = 0;
        if (cell && std::from_chars(cell->data(), cell->data() + cell->size(), value).ec == std::errc()) category = value;
        return category;
    };
    const auto add = [&](const Category& category, const FullRow& row) {
        const Cell rate = CellOf(row, "VATVal");
        if (!RateOf(rate)) return;
        rates[category][code(CellOf(row, "VATCtgr"))] = rate;
    };
    for (const auto& [key, row] : rateRows) add(code(CellOf(row, "TaxCat")), row);
    for (const AddedRow& copy : added)
        if (copy.table == "InvVat") add(copy.category, copy.copied);
    return rates;
}

RateTable RatesOf(const KeyMap<FullRow>& rateRows, const std::vector<AddedRow>& added) {
    RateTable rates;
    for (const auto& [category, byVat] : RateCellsOf(rateRows, added))
        for (const auto& [vat, cell] : byVat) rates[category][vat] = *RateOf(cell);
    return rates;
}

std::optional<double> RateOf(const Cell& cell) {
    if (!cell) return std::nullopt;
    std::istringstream in(*cell);
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

bool SameRate(double a, double b) { return std::fabs(a - b) <= 0.005 + 1e-9; }

}  // namespace qor::qorvat::safety
