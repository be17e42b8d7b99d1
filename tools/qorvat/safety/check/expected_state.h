// What the books must look like after a run, worked out from the snapshot
// taken before it and from what the run's record claims, on the check's own
// terms: what each procedure does to rows, not the engine's statements.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "safety/check/run_claim.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

// A row the run wrote: a transfer's copy of a rate or posting-model row
// under the old-rates category. It has no key until the server gives it one.
struct AddedRow {
    std::string table;  // "InvVat" or "APMdlAcs"
    Category category;
    // The columns the copy takes over (kRateCopyColumns, kPostingCopyColumns).
    FullRow copied;
    // The snapshot's row whose content it carries.
    Key source;
};

// One step of the model that changes rows' category, as a statement of the
// run does it: the rows of one table it takes (matched) and, of those, the
// ones whose category it changes. A server counts one or the other.
struct ModelMove {
    std::string table;
    int32_t from = -1;
    int32_t to = -1;
    int64_t matched = 0;
    int64_t changed = 0;
};

struct ExpectedState {
    // Every row of the snapshot with the category it must have now, table by
    // table in the snapshot's order, material (its VAT category) included.
    std::vector<TableRows> tables;
    // InvVat and APMdlAcs rows of the snapshot as they must be now: their
    // category, and for InvVat the new rates.
    KeyMap<FullRow> rateRows;
    KeyMap<FullRow> postingRows;
    std::vector<AddedRow> added;
    // Table -> the categories the run wrote new rows into.
    std::map<std::string, std::set<int32_t>> addedInto;
    // The model's moves in the order the run makes them.
    std::vector<ModelMove> moves;
    // What the reader of the check should know about how it was worked out.
    std::vector<std::string> notes;

    const TableRows* Table(const std::string& name) const;
};

// A comma-separated list of whole numbers as keys, blanks allowed; none when
// the text is not one (a SELECT that yields them).
std::optional<KeySet> KeysOfList(const std::string& keys);

// An item change whose key list is a statement (a SELECT), not keys, and
// whose record does not name the items that statement took.
bool ChoseItemsByStatement(const RunClaim& run);

// The items that such a change chose, as the rows show them. No server can
// run the statement again on the snapshot's rows, and run on today's it
// chooses others: the items that left the old category (the record's; when
// it names none, whichever they left) for the new one between the snapshot
// and now are taken as the chosen ones, and a check lists them apart.
KeySet StatementItems(const Snapshot& before, const RunClaim& run, const Snapshot& found);

// selectedItems: the items taken as the ones an item change's SELECT chose
// (StatementItems, from the snapshot and the books found); a list of keys
// is read from the record itself. Throws ClaimError when the record and the
// snapshot do not fit (a SELECT without its keys).
ExpectedState ExpectedAfter(const Snapshot& before, const RunClaim& run,
                            const std::optional<KeySet>& selectedItems = std::nullopt);

// Tax category -> VAT category -> rate, of a set of InvVat rows (and copies).
using RateTable = std::map<Category, std::map<Category, double>>;
RateTable RatesOf(const KeyMap<FullRow>& rateRows, const std::vector<AddedRow>& added = {});
// The same with each rate's cell as it stands: the server's decimal text,
// or the text of the rate the run bound.
using RateCells = std::map<Category, std::map<Category, Cell>>;
RateCells RateCellsOf(const KeyMap<FullRow>& rateRows, const std::vector<AddedRow>& added = {});
// A rate cell as a number; none for NULL or a text that is none.
std::optional<double> RateOf(const Cell& cell);
// Two rates are the same to the hundredth of a point, the host's precision.
bool SameRate(double a, double b);

}  // namespace qor::qorvat::safety
