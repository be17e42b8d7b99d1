/*
 * Builds the page of a check by letting each section write itself into one stream, and finds the
 * later runs that could explain a row that differs.
 */
#include "safety/report/check_report.h"

#include "base/report_mark.h"
#include "procedure/execution.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {

std::vector<std::string> PossibleCauses(const CheckReport& r, const std::string& table, const RowDifference& d) {
    std::vector<std::string> causes;
    // A run is asked with both the expected and the found state of the row. Causes keep the order
    // of the runs, and the list is empty when none touches the row.
    for (const LaterRun& later : r.after)
        if (later.Touches(table, d.expected, d.found)) causes.push_back(later.described);
    return causes;
}

std::string CheckReportHtml(const CheckReport& r) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n" << kReportMark << "\n<title>Έλεγχος εκτέλεσης "
        << r.check.run.number << ": " << report::Html(report::ProcedureTitle(r.check.run.kind)) << "</title>\n<style>"
        << report::PageStyle(r) << "</style>\n</head>\n<body>\n";
    // The order of these calls is the order on the page.
    report::HeadSection(out, r);
    report::RunSection(out, r);
    report::ChosenItemsSection(out, r);
    report::TablesSection(out, r);
    report::RatesSection(out, r);
    report::EbooksSection(out, r);
    report::NotesSection(out, r);
    out << "<p>Υπογραφή λογιστή: ______________________ &nbsp; Ημερομηνία: ____________</p>\n</body>\n</html>\n";
    return out.str();
}

}  // namespace qor::qorvat::safety
