/*
 * Derives from a run's inputs the statements it should have sent, pairs them with those the record
 * holds, and words what does not fit. WantedBy builds the list and MatchStatements pairs it with
 * the steps that StepOf reads from the SQL; both public functions start from that pairing.
 * Disagreements reports what is left unpaired on either side and the bound values that contradict
 * the inputs. RowsChangedUnderMoves takes only the paired category moves and sets their row counts
 * beside the model's, so it needs the expected state and the comparison worked out first.
 */
#include "safety/check/claim_agreement.h"

#include <optional>

#include "base/shown_number.h"
#include "procedure/statement_log.h"
#include "safety/check/statement_steps.h"

namespace qor::qorvat::safety {
namespace {

// A statement that the inputs call for.
struct Wanted {
    StepKind kind;
    std::string table;
    // -1 stands for a code that does not apply: a rate has no target category, and a move or copy
    // has no VAT category.
    int32_t from = -1;
    int32_t to = -1;
    int32_t vatCategory = -1;
    std::optional<double> rate;
};

std::string Described(const Wanted& w) {
    const std::string codes = std::to_string(w.from) + " → " + std::to_string(w.to);
    switch (w.kind) {
        case StepKind::Move: return "the move of " + w.table + " from category " + codes;
        case StepKind::Copy: return "the copy of " + w.table + " from category " + codes;
        case StepKind::Rate:
            return "the rate " + FormatNumber(w.rate.value_or(0)) + " of VAT category " + std::to_string(w.vatCategory) +
                   " of category " + std::to_string(w.from);
        case StepKind::Other: break;
    }
    return "?";
}

// The order here decides which want gets first pick of the statements, not the order the record
// must have. With oldCat 1, toOldCat 3, newCat 2 and toNewCat 1, a switch wants 1 → 3 and 2 → 1
// for each table in kTaxTables.
std::vector<Wanted> WantedBy(const RunClaim& run) {
    std::vector<Wanted> wanted;
    const auto move = [&](const char* table, int32_t from, int32_t to) {
        wanted.push_back({StepKind::Move, table, from, to, -1, std::nullopt});
    };
    switch (run.kind) {
        case RunKind::Switch:
            // Equal categories call for no statement, so any that the record still holds is
            // reported as one its inputs do not call for.
            if (run.newCat == run.oldCat) break;
            for (const TaxTable& table : kTaxTables) {
                move(table.name, run.oldCat, run.toOldCat);
                move(table.name, run.newCat, run.toNewCat);
            }
            break;
        case RunKind::Transfer:
            for (const ClaimedRegime& regime : run.regimes) {
                if (!regime.ran) continue;
                const int32_t from = regime.inUse, to = regime.oldRatesTo;
                wanted.push_back({StepKind::Copy, "InvVat", from, to, -1, std::nullopt});
                // The index in rates is the VAT category. Only rates above zero call for a
                // statement: rates of 0, 24 and 13 want one for VAT categories 1 and 2, none for
                // 0.
                for (std::size_t vat = 0; vat < regime.rates.size(); ++vat)
                    if (regime.rates[vat] > 0.0)
                        wanted.push_back({StepKind::Rate, "InvVat", from, -1, static_cast<int32_t>(vat), regime.rates[vat]});
                move("HistDocHdSal", from, to);
                move("InvPrC", from, to);
                move("DocHdSal", from, to);
                wanted.push_back({StepKind::Copy, "APMdlAcs", from, to, -1, std::nullopt});
                move("DocHdPur", from, to);
            }
            break;
        case RunKind::Items:
            if (run.ran) move(kItemTable.name, run.currentCategory.value_or(-1), run.newCategory);
            break;
    }
    return wanted;
}

// The rate's value is left out of the fit on purpose: a statement that sets the right VAT category
// to a wrong rate still pairs, and Disagreements then reports the two values instead of one
// missing and one surplus statement.
bool Fits(const Wanted& w, const StatementStep& step) {
    return w.kind == step.kind && SameTable(w.table, step.table) && w.from == step.from &&
           (w.kind == StepKind::Rate ? w.vatCategory == step.vatCategory : w.to == step.to);
}

std::string Place(std::size_t index, const ClaimedStatement& s) {
    return "the statement [" + std::to_string(index + 1) + "] \"" + s.sql + "\"";
}

// What the inputs call for, each with the statement that makes it, in the
// record's order of first fit; a statement makes one at the most.
struct Matched {
    Wanted wanted;
    std::optional<std::size_t> statement;
};

// Greedy: each want takes the first unused statement that fits. used is reset here and ends with
// one flag per statement of the record; a statement sent twice but wanted once keeps its second
// flag false, which is how Disagreements finds it.
std::vector<Matched> MatchStatements(const RunClaim& run, std::vector<bool>& used) {
    std::vector<StatementStep> steps;
    for (const ClaimedStatement& s : run.statements) steps.push_back(StepOf(s.sql));
    used.assign(steps.size(), false);
    std::vector<Matched> matched;
    for (const Wanted& w : WantedBy(run)) {
        std::size_t i = 0;
        while (i < steps.size() && (used[i] || !Fits(w, steps[i]))) ++i;
        if (i == steps.size()) {
            matched.push_back({w, std::nullopt});
            continue;
        }
        used[i] = true;
        matched.push_back({w, i});
    }
    return matched;
}

// Names at most 20 keys, then the full count: 25 keys give the first 20 and " ... (25)".
std::string Listed(const std::vector<Key>& keys) {
    std::string list;
    for (std::size_t i = 0; i < keys.size() && i < 20; ++i) list += (i ? ", " : "") + keys[i];
    if (keys.size() > 20) list += " ... (" + std::to_string(keys.size()) + ")";
    return list;
}

}  // namespace

std::vector<std::string> Disagreements(const RunClaim& run) {
    std::vector<std::string> out;
    const std::string head = "the record of run " + std::to_string(run.number) + " disagrees with itself: ";
    std::vector<bool> used;
    for (const Matched& m : MatchStatements(run, used)) {
        const Wanted& w = m.wanted;
        if (!m.statement) {
            out.push_back(head + "its inputs call for " + Described(w) + ", and no statement of the record makes it");
            continue;
        }
        const ClaimedStatement& s = run.statements[*m.statement];
        // A statement that binds no rate counts as a contradiction too. The comparison is exact,
        // with no tolerance for rounding.
        if (w.rate && (!s.rate || *s.rate != *w.rate))
            out.push_back(head + Place(*m.statement, s) + " binds the rate " + (s.rate ? FormatNumber(*s.rate) : "none") +
                          ", and its inputs give " + FormatNumber(*w.rate));
    }
    // WantedBy never asks for StepKind::Other, so a statement read as that kind always ends up
    // here.
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i]) out.push_back(head + Place(i, run.statements[i]) + " is none that its inputs call for");

    // The item change names its keys: its statement must take those.
    if (run.kind == RunKind::Items && run.ran) {
        // The keys are looked for as literal text in the SQL, so the record must give them exactly
        // as the statement has them.
        for (std::size_t i = 0; i < run.statements.size(); ++i)
            if (run.statements[i].sql.find(run.keys) == std::string::npos)
                out.push_back(head + Place(i, run.statements[i]) + " does not take the keys its inputs name (" + run.keys + ")");
        // The keys its run read under the lock are the rows the statement
        // took: as many as it counts.
        for (std::size_t i = 0; i < run.statements.size(); ++i) {
            const ClaimedStatement& s = run.statements[i];
            // Checked only where the record holds both a count and keys: 3 rows beside 2 keys is a
            // disagreement, while a statement without recorded keys is passed over.
            if (!s.keys.empty() && s.rows && *s.rows != static_cast<int64_t>(s.keys.size()))
                out.push_back(head + Place(i, s) + " records " + std::to_string(*s.rows) + " rows and names " +
                              std::to_string(s.keys.size()) + " keys of the rows it took");
        }
        for (const ClaimedCategory& c : run.categories)
            if (c.role == "current" && run.currentCategory && c.code != *run.currentCategory)
                out.push_back(head + "its inputs name the current category " + std::to_string(c.code) +
                              ", and its statement takes the items of category " + std::to_string(*run.currentCategory));
    }
    return out;
}

std::vector<std::string> RowsChangedUnderMoves(const RunClaim& run, const ExpectedState& expected,
                                               const Comparison& comparison, const std::optional<KeySet>& statementItems) {
    std::vector<std::string> out;
    std::vector<bool> used;
    // Each model move answers for one statement only, so two moves with the same table and
    // categories are each set beside their own counts.
    std::vector<bool> movesUsed(expected.moves.size(), false);
    for (const Matched& matched : MatchStatements(run, used)) {
        const Wanted& w = matched.wanted;
        // A wanted move without a statement is skipped because Disagreements already reports it.
        if (w.kind != StepKind::Move || !matched.statement) continue;
        const ClaimedStatement& s = run.statements[*matched.statement];
        if (!s.rows) continue;
        std::size_t m = 0;
        while (m < expected.moves.size() &&
               (movesUsed[m] || !SameTable(expected.moves[m].table, w.table) || expected.moves[m].from != w.from ||
                expected.moves[m].to != w.to))
            ++m;
        // With no model move left for this table and these categories there is no figure to
        // compare, so nothing is reported.
        if (m == expected.moves.size()) continue;
        movesUsed[m] = true;
        // Either figure of the model is accepted. If it matched 11 rows and changed 10, a count of
        // 10 or 11 passes and 12 is reported, with 10 given as the snapshot's figure.
        const ModelMove& model = expected.moves[m];
        // A server counts the rows it matched or those it changed.
        if (*s.rows == model.changed || *s.rows == model.matched) continue;
        std::string text = "rows changed since the snapshot: " + Place(*matched.statement, s) + " of run " +
                           std::to_string(run.number) + " counted " + Counted(*s.rows, "row", "rows") +
                           ", and the snapshot's rows it moves are " + std::to_string(model.changed);
        // Of the rows the comparison lists as later, only those now in the move's target category
        // could have raised its count, so the others are not named.
        std::vector<Key> since;
        if (const TableComparison* table = comparison.Table(w.table))
            for (const KeyedRow& row : table->later)
                if (row.category == w.to) since.push_back(row.key);
        if (!since.empty()) text += "; rows not in the snapshot that have its category now: " + Listed(since);
        if (statementItems && SameTable(w.table, kItemTable.name) && !statementItems->empty())
            text += "; the items that the books show moved, taken as the statement's, are " +
                    Listed(std::vector<Key>(statementItems->begin(), statementItems->end()));
        text += "; other work than the run's is the possible cause: a row written between the snapshot and the run, "
                "or one changed since by hand or by another program; the record's own parts agree";
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace qor::qorvat::safety
