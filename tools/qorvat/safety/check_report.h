// The check's report: one Greek HTML page that an accountant can print and
// file (no script, nothing from outside), the same for machines as JSON, and
// the few lines the terminal shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "safety/run_check.h"
#include "safety/ebooks_codes.h"

namespace qor::companion::safety {

// A rate of a category in use, with its e-books code; none: a warning.
struct EbooksLine {
    Category category;
    std::string regime;  // "normal", "reduced", or empty when the run does not tell
    Category vatCategory;
    double rate = 0;
    std::optional<std::string> code;
};

// The e-books code of each rate of each category in use after the run: the
// categories the run names and those with rows in the tables, with the rates
// found in InvVat.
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
};

std::string CheckReportHtml(const CheckReport& report);
std::string CheckReportJson(const CheckReport& report);
// The verdict and the tables that differ, for the terminal.
std::string CheckSummary(const CheckReport& report, const std::string& reportPath);

}  // namespace qor::companion::safety
