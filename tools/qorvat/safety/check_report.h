// The check's report: one self-contained Greek HTML document that an
// accountant prints on A4 and files (no script, nothing from outside), the
// same for machines as JSON, and the few lines the terminal shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/run_check.h"
#include "safety/ebooks_codes.h"
#include "safety/item_names.h"

namespace qor::companion::safety {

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
std::vector<EbooksLine> EbooksLinesOf(const RunCheck& check, const EbooksCodes& codes);

struct CheckReport {
    const Snapshot& before;
    const RunCheck& check;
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
    // The journal's records after the run that changed the same books, as
    // Described names them, beside each row that differs as its possible
    // causes: a row changed by hand and one a later run moved look alike,
    // and the later runs are where the accountant looks first.
    std::vector<std::string> after;
};

// The check's verdict, as its exit code (safety_commands.h names them).
int CheckVerdict(const RunCheck& check);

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
std::string UnreadableRecordHtml(const UnreadableRecord& record);
std::string UnreadableRecordJson(const UnreadableRecord& record);
// The lines the terminal shows.
std::string UnreadableRecordSummary(const UnreadableRecord& record, const std::string& reportPath);

std::string CheckReportHtml(const CheckReport& report);
std::string CheckReportJson(const CheckReport& report);
// The verdict and the tables that differ, for the terminal.
std::string CheckSummary(const CheckReport& report, const std::string& reportPath);

}  // namespace qor::companion::safety
