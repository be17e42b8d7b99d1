#include "safety/check/checked_run.h"

#include <algorithm>

#include "safety/check/claim_agreement.h"
#include "safety/snapshot/copy_default.h"

namespace qor::qorvat::safety {
namespace {

// The record says the run changed rows: a statement counted some, or the
// record, as the add-in's do, counts none at all.
bool ClaimsChanges(const RunClaim& run) {
    if (!run.ran) return false;
    const bool counted = std::any_of(run.statements.begin(), run.statements.end(),
                                     [](const ClaimedStatement& s) { return s.rows.has_value(); });
    return !counted || std::any_of(run.statements.begin(), run.statements.end(),
                                   [](const ClaimedStatement& s) { return s.rows && *s.rows > 0; });
}

// Applied to the snapshot, the run moves no row and writes no copy.
bool MovesNothing(const Snapshot& before, const ExpectedState& expected) {
    if (!expected.added.empty() || expected.rateRows != before.rateRows) return false;
    for (const TableRows& table : expected.tables) {
        const TableRows* was = before.Table(table.table);
        if (!was || !was->rows.SameCategories(table.rows)) return false;
    }
    return true;
}

// A transfer already done in the snapshot: each regime's category in use has
// the new rates, its old-rates category has rates, and no document that the
// transfer moves is left in the category in use.
bool TransferDone(const Snapshot& before, const RunClaim& run) {
    bool any = false;
    for (const ClaimedRegime& regime : run.regimes) {
        if (!regime.ran) continue;
        any = true;
        bool copies = false;
        for (const auto& [key, row] : before.rateRows) {
            const std::optional<double> category = RateOf(CellOf(row, "TaxCat"));
            if (category && *category == regime.oldRatesTo) copies = true;
            if (!category || *category != regime.inUse) continue;
            const std::optional<double> vat = RateOf(CellOf(row, "VATCtgr"));
            const std::optional<double> rate = RateOf(CellOf(row, "VATVal"));
            for (std::size_t i = 0; i < regime.rates.size(); ++i)
                if (vat && *vat == static_cast<double>(i) && regime.rates[i] > 0.0 && !(rate && SameRate(*rate, regime.rates[i])))
                    return false;
        }
        if (!copies) return false;
        if (const TableRows* documents = before.Table("DocHdSal"))
            for (std::size_t at = 0; at < documents->rows.size(); ++at)
                if (documents->rows.CategoryAt(at) == regime.inUse &&
                    before.documentsMeetingCondition.Has(documents->rows.KeyAt(at)))
                    return false;
    }
    return any;
}

}  // namespace

std::vector<std::string> CheckedRun::NotCovered() const {
    std::vector<std::string> names;
    for (const TableComparison& t : comparison.tables)
        for (const std::string& column : t.notCovered)
            if (!LeftOutByChoice(column)) names.push_back(t.table + "." + column);
    return names;
}

Verdict CheckedRun::GetVerdict() const {
    if (!refusals.empty()) return Verdict::Unfit;
    // A snapshot taken after the run leaves the record's row counts without
    // rows to move. A transfer is known done by the snapshot's own rates and
    // categories; any other run only where the books are still exactly as the
    // snapshot has them. Where they differ, something else came between
    // (another run), and a record that then disagrees with itself proves
    // nothing.
    const bool rowsAsSnapshot =
        std::all_of(comparison.tables.begin(), comparison.tables.end(), [](const TableComparison& t) { return t.Holds(); }) &&
        std::none_of(comparison.rates.begin(), comparison.rates.end(), [](const RateLine& r) { return r.differs; });
    if (snapshotShowsRunDone && (run.kind == RunKind::Transfer || rowsAsSnapshot)) return Verdict::ShowsRunDone;
    if (!comparison.problems.empty()) return Verdict::Differs;
    if (snapshotShowsRunDone) return Verdict::ShowsRunDone;
    // Beside 7, 8 and 9, which each say already that the books are not
    // plainly as the run left them, the columns not covered are named in
    // the report and the verdict stays theirs.
    if (comparison.Holds())
        return statementItems      ? Verdict::HoldsBarStatementItems
               : NotCovered().empty() ? Verdict::Holds
                                      : Verdict::HoldsOnCoveredColumns;
    if (comparison.RunsEffectsHold()) return Verdict::HoldsWithChangesSince;
    return Verdict::Differs;
}

CheckedRun CheckAgainstBooksRead(const Snapshot& before, const RunClaim& run, Snapshot found,
                                 const std::optional<KeySet>& selectedItems) {
    std::optional<KeySet> statementItems;
    if (!selectedItems && run.ran && ChoseItemsByStatement(run)) statementItems = StatementItems(before, run, found);
    ExpectedState expected = ExpectedAfter(before, run, selectedItems ? selectedItems : statementItems);
    return CheckedOn(before, run, std::move(found), std::move(statementItems), std::move(expected), {});
}

CheckedRun CheckedOn(const Snapshot& before, const RunClaim& run, Snapshot found, std::optional<KeySet> statementItems,
                     ExpectedState expected, std::map<std::string, TableComparison> compared) {
    CheckedRun check;
    check.run = run;
    if (!before.database.empty() && before.database != found.database)
        check.refusals.push_back("the snapshot was taken of the database " + before.database + ", and the books read are of " +
                                 found.database);
    for (const std::string& change : ColumnChanges(before, found)) check.refusals.push_back(change);
    check.statementItems = std::move(statementItems);
    check.expected = std::move(expected);
    check.found = std::move(found);
    check.comparison = Compare(before, check.expected, check.found, std::move(compared));
    // A record whose parts disagree proves nothing, however the rows look.
    for (std::string& disagreement : Disagreements(run)) check.comparison.problems.push_back(std::move(disagreement));
    // Counts that the snapshot's rows do not bear out leave the run's effects
    // unproven as well; the rows are named, and the work that changed them
    // rather than the record is the cause it gives.
    for (std::string& changed : RowsChangedUnderMoves(run, check.expected, check.comparison, check.statementItems))
        check.comparison.problems.push_back(std::move(changed));
    check.snapshotShowsRunDone =
        ClaimsChanges(run) && (run.kind == RunKind::Transfer ? TransferDone(before, run) : MovesNothing(before, check.expected));
    return check;
}

}  // namespace qor::qorvat::safety
