// One run checked against the books: the claim of its record, the state it
// must have left, the state found, and the two side by side. What qorvat
// check reports and what an undo must see hold before it changes anything.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "safety/check/comparison.h"
#include "safety/check/expected_state.h"
#include "safety/check/run_claim.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

enum class Verdict {
    Holds,                 // every row as the run leaves it, nothing else changed
    HoldsWithChangesSince, // the run's effects all there; other rows or columns changed since
    HoldsBarStatementItems, // every row proven but the items an item change chose by a statement
    HoldsOnCoveredColumns, // every row holds on every column covered; the columns NotCovered() names were not checked
    ShowsRunDone,          // the snapshot's rows already show what the run did
    Differs,               // an effect of the run is wrong or missing
    Unfit,                 // the snapshot cannot prove this run on these books (refusals say why)
};

struct CheckedRun {
    RunClaim run;
    ExpectedState expected;
    // The books as read now, with the snapshot's key columns.
    Snapshot found;
    Comparison comparison;
    // An item change that chose its items by a statement: the items taken
    // as chosen (StatementItems). Its rows can hold at best bar those.
    std::optional<KeySet> statementItems;
    // What makes the snapshot unfit to prove anything on the books read:
    // another database, tables whose columns changed since.
    std::vector<std::string> refusals;
    // The run claims to have changed rows, yet the snapshot already shows
    // them as the run leaves them: it was taken after the run.
    bool snapshotShowsRunDone = false;

    bool Holds() const { return GetVerdict() == Verdict::Holds; }
    bool HoldsBarStatementItems() const { return GetVerdict() == Verdict::HoldsBarStatementItems; }
    Verdict GetVerdict() const;
    // The columns the proof could not cover, each "Table.Column (why)": no
    // exact form, a row version, no right to the server's hash. Columns
    // left out by the configuration are not among them. A check that
    // covers a column on some rows only (a copy's column whose default is
    // no literal) adds it to its table's TableComparison::notCovered, and
    // the verdict is then HoldsOnCoveredColumns, never Holds.
    std::vector<std::string> NotCovered() const;
};

// The check on books read already (found). selectedItems as for
// ExpectedAfter; without them, those of a statement are the StatementItems.
CheckedRun CheckAgainstBooksRead(const Snapshot& before, const RunClaim& run, Snapshot found,
                                 const std::optional<KeySet>& selectedItems = std::nullopt);

// The same with the state worked out already and the tables compared as
// they were read (CheckOnServer): statementItems as CheckAgainstBooksRead takes them.
CheckedRun CheckedOn(const Snapshot& before, const RunClaim& run, Snapshot found, std::optional<KeySet> statementItems,
                     ExpectedState expected, std::map<std::string, TableComparison> compared);

}  // namespace qor::qorvat::safety
