// The e-books codes of the rates the run wrote or put in use, and the notes
// at the foot of the page: the rates without a code and what the check
// could not tell by the rows.
#include <algorithm>
#include <set>

#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {
namespace {

std::string RegimeOf(const RunClaim& run, const Category& category) {
    if (!category) return "";
    for (const ClaimedRegime& regime : run.regimes)
        if (regime.ran && (regime.inUse == *category || regime.oldRatesTo == *category)) return regime.name;
    // The restore dialog works on the normal regime's categories.
    if (run.kind == RunKind::Switch && run.ran &&
        (*category == run.newCat || *category == run.toNewCat || *category == run.oldCat || *category == run.toOldCat))
        return "normal";
    return "";
}

// A transfer writes only the categories of the regimes that ran; a restore
// those it names; an item change no rate at all.
std::set<Category> CategoriesOfTheRun(const RunClaim& run) {
    std::set<Category> categories;
    if (run.kind == RunKind::Transfer) {
        for (const ClaimedRegime& regime : run.regimes)
            if (regime.ran) categories.insert({regime.inUse, regime.oldRatesTo});
    } else if (run.kind == RunKind::Switch) {
        for (const ClaimedCategory& c : run.categories)
            if (c.code >= 0) categories.insert(c.code);
    }
    return categories;
}

}  // namespace

std::vector<EbooksLine> EbooksLinesOf(const CheckedRun& check, const EbooksCodes& codes) {
    const std::set<Category> ofTheRun = CategoriesOfTheRun(check.run);
    std::vector<EbooksLine> lines;
    for (const RateLine& rate : check.comparison.rates) {
        if (!ofTheRun.count(rate.category) || !rate.found) continue;
        EbooksLine line{rate.category, RegimeOf(check.run, rate.category), rate.vatCategory, *rate.found, std::nullopt};
        line.code = CodeFor(codes, line.regime, line.rate);
        lines.push_back(line);
    }
    return lines;
}

namespace report {

void EbooksSection(std::ostringstream& out, const CheckReport& r) {
    out << "<h2>Κωδικοί κατηγορίας ΦΠΑ των ηλεκτρονικών βιβλίων</h2>\n<p class=\"lead\">Οι συντελεστές των "
           "κατηγοριών που έγραψε ή έθεσε σε χρήση η εκτέλεση.</p>\n"
        << TableStart({"Φορολογική κατηγορία", "Καθεστώς", "Κατηγορία ΦΠΑ", "Συντελεστής", "Κωδικός"});
    for (const EbooksLine& e : r.ebooks)
        out << "<tr><td>" << Html(TaxCategoryName(r.before, e.category)) << "</td><td>" << RegimeTitle(e.regime)
            << "</td><td>" << Html(VatCategoryTitle(r.before, e.vatCategory)) << "</td><td class=\"n\">" << Html(Rate(e.rate))
            << "</td><td class=\"n\">"
            << (e.code ? Html(*e.code) : std::string("<span class=\"warn\">χωρίς κωδικό (προειδοποίηση)</span>"))
            << "</td></tr>\n";
    out << kTableEnd << "<p>Πίνακας κωδικών: " << Html(r.codesPath) << "</p>\n";
}

void NotesSection(std::ostringstream& out, const CheckReport& r) {
    const bool uncoded = std::any_of(r.ebooks.begin(), r.ebooks.end(), [](const EbooksLine& e) { return !e.code; });
    if (!uncoded && r.check.expected.notes.empty()) return;
    out << "<h2>Σημειώσεις</h2>\n<ul>\n";
    for (const EbooksLine& e : r.ebooks)
        if (!e.code)
            out << "<li class=\"warn\">Προειδοποίηση: ο συντελεστής " << Html(Rate(e.rate)) << " της κατηγορίας "
                << Html(TaxCategoryName(r.before, e.category))
                << " δεν έχει κωδικό ηλεκτρονικών βιβλίων. Προσθέστε τον στον πίνακα κωδικών όταν τον ορίσει η "
                   "φορολογική διοίκηση.</li>\n";
    for (const std::string& n : r.check.expected.notes) out << "<li>" << Html(n) << "</li>\n";
    out << "</ul>\n";
}

}  // namespace report
}  // namespace qor::qorvat::safety
