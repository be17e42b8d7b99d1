#include "safety/check/table_walk.h"

#include <algorithm>

#include "safety/snapshot/copy_default.h"
#include "safety/snapshot/decimal_text.h"

namespace qor::qorvat::safety {
namespace {

// scale: of the rates' column as the server holds it, when the driver said.
bool SameCell(const std::string& column, const Cell& expected, const Cell& found, std::optional<int> scale) {
    // A rate is a decimal: 24 and 24.00 are one rate, 24.004 another.
    if (SameColumnName(column, "VATVal")) return SameRateText(expected, found, scale);
    return expected == found;
}

std::string Shown(const Cell& cell) { return cell ? *cell : "NULL"; }

// The columns that differ, as "column: expected → found".
std::string ContentDifference(const FullRow& expected, const FullRow& found, const std::string& categoryColumn,
                              std::optional<int> scale) {
    std::string detail;
    const auto note = [&](const std::string& column, const Cell& a, const Cell& b) {
        if (!detail.empty()) detail += "; ";
        detail += column + ": " + Shown(a) + " → " + Shown(b);
    };
    for (const auto& [column, cell] : expected) {
        if (SameColumnName(column, categoryColumn)) continue;  // told as a category difference
        const Cell now = CellOf(found, column);
        if (!SameCell(column, cell, now, scale)) note(column, cell, now);
    }
    for (const auto& [column, cell] : found)
        if (!SameColumnName(column, categoryColumn) && cell &&
            std::none_of(expected.begin(), expected.end(), [&](const auto& e) { return SameColumnName(e.first, column); }))
            note(column, Cell(), cell);
    return detail;
}

bool CopyMatches(const AddedRow& copy, const Category& category, const FullRow& row, std::optional<int> scale) {
    if (copy.category != category) return false;
    for (const auto& [column, cell] : copy.copied)
        if (!SameCell(column, cell, CellOf(row, column), scale)) return false;
    return true;
}

// The columns of a copy, beyond the ones it took from its source row, that
// do not hold the literal default the snapshot recorded, as
// "column: default → found"; empty when every one holds it.
std::string OffDefaults(const TableRows& was, const FullRow& row) {
    std::string detail;
    for (const auto& [column, literal] : was.copyDefaults) {
        const auto type = std::find_if(was.columns.begin(), was.columns.end(),
                                       [&](const ColumnType& c) { return SameColumnName(c.name, column); });
        const DefaultForm form = type == was.columns.end() ? DefaultForm::Text : DefaultFormOf(*type);
        const Cell found = CellOf(row, column);
        if (!HoldsDefault(form, literal, found))
            detail += (detail.empty() ? "" : "; ") + column + ": " + Shown(literal) + " → " + Shown(found);
    }
    return detail;
}

std::string CopyText(const AddedRow& copy) {
    std::string text;
    for (const auto& [column, cell] : copy.copied) text += (text.empty() ? "" : ", ") + column + " " + Shown(cell);
    return text;
}

}  // namespace

TableWalk::TableWalk(const TableRows& was, const TableRows& expected, bool digested, const KeyMap<FullRow>* expectedRows,
                     const KeyMap<FullRow>* foundRows, std::optional<int> scale)
    : was_(was), expected_(expected), digested_(digested), expectedRows_(expectedRows), foundRows_(foundRows),
      scale_(scale), table_{expected.table, expected.keyColumn, expected.categoryColumn, {}, {}, {}, {}, was.leftOut,
                            was.notCovered} {}

std::optional<std::size_t> TableWalk::WasPlace(std::size_t at) const {
    // The expected rows are the snapshot's own, in its places, unless a
    // caller built them apart.
    if (&was_ == &expected_ || was_.rows.size() == expected_.rows.size()) return at;
    return was_.rows.Find(expected_.rows.KeyAt(at));
}

Bearing TableWalk::BearingAt(std::optional<std::size_t> wasAt, const Category& expected) const {
    // InvVat and APMdlAcs rows change in place by the run: any of their
    // differences is the run's.
    const bool touched = !was_.digested || !wasAt || was_.rows.CategoryAt(*wasAt) != expected;
    return touched ? Bearing::RunsEffect : Bearing::ChangedSince;
}

CategoryCount& TableWalk::Count(const Category& category) {
    CategoryCount& count = counts_[category];
    count.category = category;
    return count;
}

void TableWalk::Gone(std::size_t at) {
    const Category category = expected_.rows.CategoryAt(at);
    ++Count(category).expected;
    table_.differences.push_back(
        {Mismatch::Missing, expected_.rows.KeyAt(at), category, std::nullopt, "", "", BearingAt(WasPlace(at), category)});
}

void TableWalk::Found(std::size_t at, const Category& now, const Digest* digest) {
    const Category category = expected_.rows.CategoryAt(at);
    ++Count(category).expected;
    ++Count(now).found;
    const std::optional<std::size_t> wasAt = WasPlace(at);
    if (now != category) table_.differences.push_back({Mismatch::Category, expected_.rows.KeyAt(at), category, now, "", ""});
    if (digested_) {
        const Digest* before = wasAt ? was_.rows.DigestAt(*wasAt) : nullptr;
        if (!before || !digest || *before != *digest)
            table_.differences.push_back({Mismatch::Column, expected_.rows.KeyAt(at), category, now,
                                          "another column than " + expected_.categoryColumn + " differs", "",
                                          BearingAt(wasAt, category)});
    }
    if (expectedRows_ && foundRows_) {
        const Key key = expected_.rows.KeyAt(at);
        const auto a = expectedRows_->find(key);
        const auto b = foundRows_->find(key);
        if (a != expectedRows_->end() && b != foundRows_->end()) {
            const std::string detail = ContentDifference(a->second, b->second, expected_.categoryColumn, scale_);
            if (!detail.empty()) table_.differences.push_back({Mismatch::Content, key, category, now, detail, ""});
        }
    }
}

void TableWalk::Unknown(Key key, const Category& category) { unknown_.emplace_back(std::move(key), category); }

TableComparison TableWalk::Finish(const ExpectedState& state) {
    // Keys the snapshot does not know: the run's copies first, the rest written since.
    std::vector<bool> taken(unknown_.size(), false);
    for (const AddedRow& copy : state.added) {
        if (copy.table != expected_.table) continue;
        ++Count(copy.category).expected;
        bool matched = false;
        // A row that carries the copied columns but not the defaults of the
        // rest: the run's copy changed since, or a row someone else wrote.
        std::optional<std::size_t> changed;
        std::string changedColumns;
        for (std::size_t i = 0; i < unknown_.size() && !matched; ++i) {
            if (taken[i] || !foundRows_) continue;
            const auto row = foundRows_->find(unknown_[i].first);
            if (row == foundRows_->end() || !CopyMatches(copy, unknown_[i].second, row->second, scale_)) continue;
            if (std::string off = OffDefaults(was_, row->second); !off.empty()) {
                if (!changed) changed = i, changedColumns = std::move(off);
                continue;
            }
            taken[i] = matched = true;
            ++Count(copy.category).found;
            table_.added.push_back({unknown_[i].first, unknown_[i].second});
        }
        if (!matched && changed) {
            // Named by its key, and never taken for the run's: the undo
            // would delete what the run did not write.
            taken[*changed] = true;
            ++Count(copy.category).found;
            table_.differences.push_back({Mismatch::Content, unknown_[*changed].first, copy.category,
                                          unknown_[*changed].second,
                                          "the copy of " + copy.source + " is not as the run wrote it: " + changedColumns,
                                          copy.source});
        } else if (!matched)
            table_.differences.push_back(
                {Mismatch::CopyMissing, "", copy.category, std::nullopt, CopyText(copy), copy.source});
    }
    for (std::size_t i = 0; i < unknown_.size(); ++i) {
        if (taken[i]) continue;
        ++Count(unknown_[i].second).later;
        table_.later.push_back({unknown_[i].first, unknown_[i].second});
    }
    for (const auto& [category, count] : counts_) table_.counts.push_back(count);
    return std::move(table_);
}

}  // namespace qor::qorvat::safety
