/*
 * Sets the snapshot, the state expected after a run and the books found side by side. Compare
 * gives each expected table a comparison, ready-made if the table was compared while read and
 * otherwise from CompareTable, then merges the rates of the three states into one line per pair of
 * categories. A table that cannot be matched by key becomes a problem, and one problem is enough
 * to make both Holds and RunsEffectsHold false.
 */
#include "safety/check/comparison.h"

#include <algorithm>
#include <map>

#include "safety/snapshot/decimal_text.h"
#include "safety/check/table_walk.h"

namespace qor::qorvat::safety {
namespace {

// Two passes by key cover both sides: the first reports each expected row as found or gone, the
// second the rows that nothing expects. With expected keys 1, 2, 3 and found keys 2, 3, 4, row 1
// is gone, 2 and 3 are found and 4 is unknown. Unlike ComparedAsRead, this looks keys up in found,
// so it needs that table's rows held whole.
TableComparison CompareTable(const TableRows& was, const TableRows& expected, const TableRows& found,
                             const ExpectedState& state, const KeyMap<FullRow>* expectedRows,
                             const KeyMap<FullRow>* foundRows, std::optional<int> scale) {
    TableWalk walk(was, expected, was.digested && found.digested, expectedRows, foundRows, scale);
    expected.rows.ForEachKey([&](std::size_t at, const Key& key) {
        const std::optional<std::size_t> place = found.rows.Find(key);
        if (place) walk.Found(at, found.rows.CategoryAt(*place), found.rows.DigestAt(*place));
        else walk.Gone(at);
    });
    found.rows.ForEachKey([&](std::size_t at, const Key& key) {
        if (!expected.rows.Has(key)) walk.Unknown(key, found.rows.CategoryAt(at));
    });
    return walk.Finish(state);
}

}  // namespace

// Rates count as strictly here as in Holds: Compare takes the found ones only from the snapshot's
// rows and the run's copies, so a rate row written later cannot fail this through them.
bool Comparison::RunsEffectsHold() const {
    return problems.empty() &&
           std::all_of(tables.begin(), tables.end(), [](const TableComparison& t) { return t.RunsEffectsHold(); }) &&
           std::none_of(rates.begin(), rates.end(), [](const RateLine& r) { return r.differs; });
}

std::vector<std::string> ColumnChanges(const Snapshot& before, const Snapshot& found) {
    std::vector<std::string> changes;
    const auto text = [](const ColumnType& c) {
        return c.name + " " + c.typeName + (c.scale ? "(" + std::to_string(c.scale) + ")" : "");
    };
    for (const TableRows& was : before.tables) {
        const TableRows* now = found.Table(was.table);
        // The order of the columns counts too: the same columns in another order pass this test as
        // changed but leave the list empty, which yields "their order" below. A column of another
        // type is listed twice, once as it was and once as it is now.
        if (!now || now->columns == was.columns) continue;
        std::string list;
        for (const ColumnType& c : was.columns)
            if (std::find(now->columns.begin(), now->columns.end(), c) == now->columns.end())
                list += (list.empty() ? "" : ", ") + ("no longer " + text(c));
        for (const ColumnType& c : now->columns)
            if (std::find(was.columns.begin(), was.columns.end(), c) == was.columns.end())
                list += (list.empty() ? "" : ", ") + ("now " + text(c));
        changes.push_back(was.table + ": its columns changed since the snapshot (" +
                          (list.empty() ? std::string("their order") : list) + ")");
    }
    return changes;
}

bool Comparison::Holds() const {
    return problems.empty() && std::all_of(tables.begin(), tables.end(), [](const TableComparison& t) { return t.Holds(); }) &&
           std::none_of(rates.begin(), rates.end(), [](const RateLine& r) { return r.differs; });
}

// The pointer leads into tables, so adding a table may invalidate it; Compare asks for InvVat only
// after its loop has filled the list.
const TableComparison* Comparison::Table(const std::string& name) const {
    for (const TableComparison& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

Comparison Compare(const Snapshot& before, const ExpectedState& expected, const Snapshot& found,
                   std::map<std::string, TableComparison> compared) {
    Comparison comparison;
    for (const TableRows& table : expected.tables) {
        const TableRows* now = found.Table(table.table);
        if (!now) {
            comparison.problems.push_back("the table " + table.table + " was not read");
            continue;
        }
        if (now->keyColumn != table.keyColumn) {
            comparison.problems.push_back("the table " + table.table + " was read by " + now->keyColumn +
                                          ", the snapshot by " + table.keyColumn);
            continue;
        }
        // The two checks above come first, so found must list even a table compared while read,
        // with its key column, although its rows are not there.
        if (const auto walked = compared.find(table.table); walked != compared.end()) {
            comparison.tables.push_back(std::move(walked->second));
            continue;
        }
        const bool rates = table.table == "InvVat";
        const bool postings = table.table == "APMdlAcs";
        const TableRows* was = before.Table(table.table);
        comparison.tables.push_back(CompareTable(was ? *was : table, table, *now, expected,
                                                 rates ? &expected.rateRows : postings ? &expected.postingRows : nullptr,
                                                 rates ? &found.rateRows : postings ? &found.postingRows : nullptr,
                                                 found.rateScale));
    }

    // The rates as the rows of the snapshot and the run's copies give them;
    // rows written since are shown with their table, not here.
    KeyMap<FullRow> foundRates;
    for (const auto& [key, row] : found.rateRows)
        if (before.rateRows.count(key)) foundRates[key] = row;
    // A copy's key is not in the snapshot, so the loop above passes it by; the InvVat comparison's
    // added rows tell which keys are copies. When InvVat ended as a problem, no copies are added.
    if (const TableComparison* invVat = comparison.Table("InvVat"))
        for (const KeyedRow& copy : invVat->added)
            if (const auto row = found.rateRows.find(copy.key); row != found.rateRows.end()) foundRates[copy.key] = row->second;
    std::map<std::pair<Category, Category>, RateLine> lines;
    const auto fill = [&](const RateCells& table, Cell RateLine::*text, std::optional<double> RateLine::*number) {
        for (const auto& [category, byVat] : table)
            for (const auto& [vat, rate] : byVat) {
                RateLine& line = lines[{category, vat}];
                line.category = category;
                line.vatCategory = vat;
                line.*text = rate;
                line.*number = RateOf(rate);
            }
    };
    fill(RateCellsOf(before.rateRows), &RateLine::beforeText, &RateLine::before);
    fill(RateCellsOf(expected.rateRows, expected.added), &RateLine::expectedText, &RateLine::expected);
    fill(RateCellsOf(foundRates), &RateLine::foundText, &RateLine::found);
    for (auto& [where, line] : lines) {
        // A rate present on one side only differs, as do two texts that are not the same at the
        // column's scale. A line with nothing but a before rate, as for a category the run
        // emptied, does not differ.
        line.differs = line.expectedText.has_value() != line.foundText.has_value() ||
                       (line.expectedText && !SameRateText(line.expectedText, line.foundText, found.rateScale));
        // Shown as the column holds it: a bound 23.456 is 23.46 at two decimals.
        if (line.expectedText && found.rateScale)
            if (const auto rounded = RoundedToScale(*line.expectedText, *found.rateScale)) line.expectedText = rounded;
        comparison.rates.push_back(line);
    }
    return comparison;
}

}  // namespace qor::qorvat::safety
