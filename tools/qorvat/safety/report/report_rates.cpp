// The rates of each category before the run, as the run must have left
// them, and as found.
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety::report {

// Prints one row for each rate line of the comparison, with the rate before the run, the one
// expected and the one found. Nothing is compared here: the line's own differs flag sets both the
// row's class and the mark.
void RatesSection(std::ostringstream& out, const CheckReport& r) {
    out << "<h2>Συντελεστές ανά κατηγορία</h2>\n"
        << TableStart({"Φορολογική κατηγορία", "Κατηγορία ΦΠΑ", "Πριν", "Αναμένεται", "Βρέθηκε", "Έλεγχος"});
    for (const RateLine& line : r.check.comparison.rates) {
        out << "<tr" << (line.differs ? " class=\"diff\"" : "") << "><td>"
            << Html(TaxCategoryName(r.before, line.category)) << "</td><td>" << Html(VatCategoryTitle(r.before, line.vatCategory))
            << "</td><td class=\"n\">" << Html(Rate(line.beforeText, line.before)) << "</td><td class=\"n\">"
            << Html(Rate(line.expectedText, line.expected)) << "</td><td class=\"n\">"
            << Html(Rate(line.foundText, line.found)) << "</td><td>"
            << (line.differs ? "<span class=\"mark\">ΔΙΑΦΟΡΑ</span>" : "<span class=\"ok\">συμφωνεί</span>")
            << "</td></tr>\n";
    }
    out << kTableEnd;
}

}  // namespace qor::qorvat::safety::report
