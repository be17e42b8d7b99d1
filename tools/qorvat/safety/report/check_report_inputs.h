// What a check's report is made from: the snapshot and the check of the
// run, the e-books codes of its rates, and what the check's command adds
// (who ran it, the records passed over or after the run, the items' names);
// and, for a record that cannot be read as its run, what its page says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/check/checked_run.h"
#include "safety/check/later_runs.h"
#include "safety/report/ebooks_codes.h"
#include "safety/report/item_names.h"

namespace qor::qorvat::safety {

// A rate of a category in use, with its e-books code; none: a warning.
struct EbooksLine {
    Category category;
    std::string regime;  // "normal", "reduced", or empty when the run does not tell
    Category vatCategory;
    double rate = 0;
    std::optional<std::string> code;
};

// The e-books code of each rate found in InvVat of each category the run
// wrote or put in use; a category the run never named is not its concern.
std::vector<EbooksLine> EbooksLinesOf(const CheckedRun& check, const EbooksCodes& codes);

struct CheckReport {
    const Snapshot& before;
    const CheckedRun& check;
    std::vector<EbooksLine> ebooks;
    std::string codesPath;
    // For the terminal and the JSON report: what does not fail the check but
    // should be read (rates without a code). The page tells them in Greek.
    std::vector<std::string> warnings;
    // The journal's records that the administrator passed over (made on
    // another company), as Described names them: at the top of every form.
    std::vector<std::string> passedOver;
    // Who ran the check, user@computer; the time is the server's, read with the books.
    std::string checkedBy;
    // The code and name of each item the report lists, as the books have
    // them at the check (ItemsTheReportLists).
    ItemNames items;
    // The journal's records after the run that changed the same books, each
    // beside the rows that differ in a table and category its statements
    // wrote, as their possible causes: a row changed by hand and one a later
    // run moved look alike, and the later runs are where the accountant
    // looks first.
    std::vector<LaterRun> after;
};

// The later runs that may have changed a row that differs, as Described names them.
std::vector<std::string> PossibleCauses(const CheckReport& r, const std::string& table, const RowDifference& d);

// A run's record that cannot be read as the run it names (a statement or
// an input edited away, a field of the wrong kind): it proves nothing, the
// check's verdict is that the books differ, and its page and its JSON say
// which record and why, as the page of any other verdict would be filed.
struct UnreadableRecord {
    const Snapshot& before;
    int run = 0;
    // As the record has them, where it has them.
    std::string time, procedure, user, computer;
    std::string reason;
    std::vector<std::string> passedOver;
    std::string checkedBy;
};

}  // namespace qor::qorvat::safety
