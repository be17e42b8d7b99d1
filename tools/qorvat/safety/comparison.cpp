/*
 * Sets the books expected after a run beside a new reading and lists what differs. Compare hands
 * each expected table to CompareTable with its old and found rows, then builds one rate line per
 * pair of category and VAT category. CompareTable looks up expected rows by key, pairs the run's
 * copies with unknown keys, and counts the remaining rows as written later. Some differences bear
 * on the run's own effect and others on a change made since, which is the distinction
 * RunsEffectsHold goes by. All input is already in memory, and nothing is queried here.
 */
#include "safety/comparison.h"

#include <algorithm>
#include <map>

#include "safety/decimal_text.h"

namespace qor::qorvat::safety {
namespace {

struct Counts {
    std::map<Category, CategoryCount> byCategory;
    // The first use of a category creates its count at zero. The category is written into the
    // count as well, because CompareTable later copies out the map's values without their keys.
    CategoryCount& operator[](const Category& category) {
        CategoryCount& count = byCategory[category];
        count.category = category;
        return count;
    }
};

// scale: of the rates' column as the server holds it, when the driver said.
bool SameCell(const std::string& column, const Cell& expected, const Cell& found, std::optional<int> scale) {
    // A rate is a decimal: 24 and 24.00 are one rate, 24.004 another.
    if (SameColumnName(column, "VATVal")) return SameRateText(expected, found, scale);
    // Every other column must match exactly: two nulls are equal, but a null and an empty text are
    // not.
    return expected == found;
}

// For display only: a null cell and a cell holding the text NULL read alike here, so comparisons
// go by the cells themselves.
std::string Shown(const Cell& cell) { return cell ? *cell : "NULL"; }

// The columns that differ, as "column: expected → found".
std::string ContentDifference(const FullRow& expected, const FullRow& found, const std::string& categoryColumn,
                              std::optional<int> scale) {
    std::string detail;
    const auto note = [&](const std::string& column, const Cell& a, const Cell& b) {
        if (!detail.empty()) detail += "; ";
        detail += column + ": " + Shown(a) + " → " + Shown(b);
    };
    // The expected row's columns come first, in its own order, so the text lists them the same way
    // on each run.
    for (const auto& [column, cell] : expected) {
        if (SameColumnName(column, categoryColumn)) continue;  // told as a category difference
        const Cell now = CellOf(found, column);
        if (!SameCell(column, cell, now, scale)) note(column, cell, now);
    }
    // Columns that only the found row has. One counts when it holds a value, so a new column Note
    // with "x" gives "Note: NULL → x", while a new column that is null gives nothing.
    for (const auto& [column, cell] : found)
        if (!SameColumnName(column, categoryColumn) && cell &&
            std::none_of(expected.begin(), expected.end(), [&](const auto& e) { return SameColumnName(e.first, column); }))
            note(column, Cell(), cell);
    return detail;
}

// Only the columns listed in copy.copied are compared. Whatever else the found row holds, its key
// included, has no say in the match.
bool CopyMatches(const AddedRow& copy, const Category& category, const FullRow& row, std::optional<int> scale) {
    if (copy.category != category) return false;
    for (const auto& [column, cell] : copy.copied)
        if (!SameCell(column, cell, CellOf(row, column), scale)) return false;
    return true;
}

std::string CopyText(const AddedRow& copy) {
    std::string text;
    for (const auto& [column, cell] : copy.copied) text += (text.empty() ? "" : ", ") + column + " " + Shown(cell);
    return text;
}

bool Moved(const TableRows& was, const Key& key, const Category& expected) {
    // A key the old rows lack counts as moved too, so a difference on it is put down to the run.
    const std::optional<std::size_t> before = was.rows.Find(key);
    return !before || was.rows.CategoryAt(*before) != expected;
}

// The snapshot's digest of the row and the one found at its place.
bool SameDigest(const TableRows& was, const Key& key, const TableRows& found, std::size_t at) {
    const std::optional<std::size_t> before = was.rows.Find(key);
    const Digest* a = before ? was.rows.DigestAt(*before) : nullptr;
    const Digest* b = found.rows.DigestAt(at);
    // A digest missing on either side counts as a difference, so such a row is reported and not
    // passed over.
    return a && b && *a == *b;
}

// The two row maps are null for tables kept without full rows. Such a table is checked by key,
// category and digest only, and none of its copies can be matched.
TableComparison CompareTable(const TableRows& was, const TableRows& expected, const TableRows& found,
                             const ExpectedState& state, const KeyMap<FullRow>* expectedRows,
                             const KeyMap<FullRow>* foundRows, std::optional<int> scale) {
    TableComparison table{expected.table, expected.keyColumn, expected.categoryColumn, {}, {}, {}, {},
                          was.leftOut,    was.notCovered};
    Counts counts;
    // Digests are compared only when both readings have them; otherwise every row would be
    // reported as changed.
    const bool digested = was.digested && found.digested;
    expected.rows.ForEachKey([&](std::size_t at, const Key& key) {
        const Category category = expected.rows.CategoryAt(at);
        ++counts[category].expected;
        // InvVat and APMdlAcs rows change in place by the run: any of their
        // differences is the run's.
        const bool touched = !was.digested || Moved(was, key, category);
        // A row the run moved from category 3 to 5 that is now missing gets RunsEffect. A row
        // whose category the run left alone gets ChangedSince when it is missing or its digest
        // differs.
        const Bearing untouched = touched ? Bearing::RunsEffect : Bearing::ChangedSince;
        const std::optional<std::size_t> place = found.rows.Find(key);
        if (!place) {
            // Returning here leaves the row in the expected count but in no found count, so the
            // totals show the gap as well.
            table.differences.push_back({Mismatch::Missing, key, category, std::nullopt, "", "", untouched});
            return;
        }
        const Category now = found.rows.CategoryAt(*place);
        // Counted under the category the row has now. A row expected in 5 but found in 3 adds one
        // expected to 5 and one found to 3. The checks below are independent, so one row can give
        // several differences.
        ++counts[now].found;
        if (now != category) table.differences.push_back({Mismatch::Category, key, category, now, "", ""});
        if (digested && !SameDigest(was, key, found, *place))
            table.differences.push_back({Mismatch::Column, key, category, now,
                                         "another column than " + expected.categoryColumn + " differs", "", untouched});
        if (expectedRows && foundRows) {
            const auto a = expectedRows->find(key);
            const auto b = foundRows->find(key);
            // Both full rows are needed to name the columns; when either is absent, no content
            // difference is made.
            if (a != expectedRows->end() && b != foundRows->end()) {
                const std::string detail = ContentDifference(a->second, b->second, expected.categoryColumn, scale);
                if (!detail.empty()) table.differences.push_back({Mismatch::Content, key, category, now, detail, ""});
            }
        }
    });
    // Keys the snapshot does not know: the run's copies first, the rest written since.
    std::vector<std::pair<Key, Category>> unknown;
    found.rows.ForEachKey([&](std::size_t at, const Key& key) {
        if (!expected.rows.Has(key)) unknown.emplace_back(key, found.rows.CategoryAt(at));
    });
    // One found row can serve one copy only. With two equal copies and a single matching row, the
    // first copy takes the row and the second is reported as CopyMissing.
    std::vector<bool> taken(unknown.size(), false);
    for (const AddedRow& copy : state.added) {
        if (copy.table != expected.table) continue;
        // Counted before the search, so a copy that is not found still shows as one expected and
        // none found.
        ++counts[copy.category].expected;
        bool matched = false;
        for (std::size_t i = 0; i < unknown.size() && !matched; ++i) {
            if (taken[i] || !foundRows) continue;
            const auto row = foundRows->find(unknown[i].first);
            if (row == foundRows->end() || !CopyMatches(copy, unknown[i].second, row->second, scale)) continue;
            taken[i] = matched = true;
            ++counts[copy.category].found;
            table.added.push_back({unknown[i].first, unknown[i].second});
        }
        if (!matched)
            table.differences.push_back(
                {Mismatch::CopyMissing, "", copy.category, std::nullopt, CopyText(copy), copy.source});
    }
    // Rows no copy has claimed are counted apart and are not differences, so new entries in the
    // books do not make the comparison fail.
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (taken[i]) continue;
        ++counts[unknown[i].second].later;
        table.later.push_back({unknown[i].first, unknown[i].second});
    }
    for (const auto& [category, count] : counts.byCategory) table.counts.push_back(count);
    return table;
}

}  // namespace

// True for a table without differences, and also when every difference is on a row the run did not
// touch. One RunsEffect difference is enough to make it false.
bool TableComparison::RunsEffectsHold() const {
    return std::all_of(differences.begin(), differences.end(),
                       [](const RowDifference& d) { return d.bearing == Bearing::ChangedSince; });
}

// Problems and differing rates fail this whatever their cause, since neither carries a bearing
// that could excuse it.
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
        // A table that the new reading lacks is skipped here. The column lists are compared in
        // order, so the same columns in another order count as a change.
        if (!now || now->columns == was.columns) continue;
        std::string list;
        // A column whose type changed appears in both loops: VATVal going from decimal scale 2 to
        // 4 gives "no longer VATVal decimal(2), now VATVal decimal(4)".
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

// The pointer leads into the tables vector, so it is valid only until that vector changes. An
// unknown name gives null.
const TableComparison* Comparison::Table(const std::string& name) const {
    for (const TableComparison& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

Comparison Compare(const Snapshot& before, const ExpectedState& expected, const Snapshot& found) {
    Comparison comparison;
    for (const TableRows& table : expected.tables) {
        const TableRows* now = found.Table(table.table);
        if (!now) {
            comparison.problems.push_back("the table " + table.table + " was not read");
            continue;
        }
        // Rows are matched by key, so keys taken from different columns would make nearly every
        // row look missing. The table is reported as a problem and left out.
        if (now->keyColumn != table.keyColumn) {
            comparison.problems.push_back("the table " + table.table + " was read by " + now->keyColumn +
                                          ", the snapshot by " + table.keyColumn);
            continue;
        }
        const bool rates = table.table == "InvVat";
        const bool postings = table.table == "APMdlAcs";
        const TableRows* was = before.Table(table.table);
        // Without an old table the expected one stands in for it, so no row counts as moved. Full
        // rows are passed for InvVat and APMdlAcs only.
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
    if (const TableComparison* invVat = comparison.Table("InvVat"))
        for (const KeyedRow& copy : invVat->added)
            if (const auto row = found.rateRows.find(copy.key); row != found.rateRows.end()) foundRates[copy.key] = row->second;
    // Keyed by category and VAT category, so the three fills below meet in one line and the lines
    // come out in sorted order. A pair that only one side has still gets its line.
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
    // Each line is judged before its expected text is rounded for display. A rate present on one
    // side only always differs; beforeText plays no part in the judgement.
    for (auto& [where, line] : lines) {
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
