// The head of the check's page: what the verdict is, what to do next, which
// run on which books, and the first differences, so that the first page
// says what is wrong.
#include "safety/check/check_verdict.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety::report {
namespace {

const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1.5em; }
h1 { font-size: 15pt; margin: 0 0 .4em 0; }
h2 { font-size: 12pt; margin: 1.2em 0 .3em 0; border-bottom: 1px solid #999; }
h3 { font-size: 10.5pt; margin: .9em 0 .2em 0; }
.verdict { border: 3px solid; padding: .6em .8em; font-size: 13pt; font-weight: bold; margin: .5em 0 .4em 0; }
.verdict.holds { border-color: #1a7f37; background: #e6f4ea; }
.verdict.differs { border-color: #b3261e; background: #fbe9e7; }
.verdict.unproven { border-color: #b26a00; background: #fff4e0; }
.next { font-weight: bold; margin: .3em 0 1em 0; }
table { border-collapse: collapse; margin: .3em 0 .6em 0; }
th, td { border: 1px solid #888; padding: .15em .5em; text-align: left; vertical-align: top; }
th { background: #eee; }
td.n { text-align: right; }
table.facts th { white-space: nowrap; }
tr.diff td { background: #fbe9e7; }
.mark { color: #b3261e; font-weight: bold; }
.ok { color: #1a7f37; }
.later { color: #555; }
.warn { color: #8a5a00; }
p.keys { font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; margin: .2em 0; word-break: break-all; }
thead { display: table-header-group; }
@media print {
  body { margin: 0; }
  h2, h3, p.lead { break-after: avoid; }
  tr, thead { break-inside: avoid; }
  thead, tbody tr:first-child { break-after: avoid; }
  .verdict, th, tr.diff td { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

const char* VerdictClass(int verdict) {
    if (verdict == kExitHolds) return "holds";
    if (verdict == kExitDiffers) return "differs";
    return "unproven";
}

const char* NextStep(int verdict) {
    switch (verdict) {
        case kExitHolds: return "Επόμενο βήμα: υπογράψτε την αναφορά και αρχειοθετήστε τη.";
        case kExitHoldsBarStatementItems:
            return "Επόμενο βήμα: βεβαιωθείτε ότι τα είδη του καταλόγου είναι αυτά που έπρεπε, και τότε υπογράψτε "
                   "την αναφορά και αρχειοθετήστε τη.";
        case kExitHoldsOnCoveredColumns:
            return "Επόμενο βήμα: βεβαιωθείτε με άλλον τρόπο ότι οι στήλες που δεν ελέγχθηκαν είναι σωστές, και τότε "
                   "υπογράψτε την αναφορά και αρχειοθετήστε τη.";
        case kExitHoldsWithChangesSince:
            return "Επόμενο βήμα: μην αναιρέσετε την εκτέλεση πριν εξετάσετε τις εγγραφές που άλλαξαν από το "
                   "στιγμιότυπο και αναφέρονται παρακάτω.";
        case kExitSnapshotShowsRunDone:
            return "Επόμενο βήμα: μην αναιρέσετε με αυτό το στιγμιότυπο, που πάρθηκε μετά την εκτέλεση, αλλά "
                   "ελέγξτε ξανά με εκείνο που πάρθηκε πριν από αυτήν.";
        default:
            return "Επόμενο βήμα: μην αναιρέσετε την εκτέλεση πριν εξετάσετε τις εγγραφές που αναφέρονται παρακάτω· "
                   "αν φταίει η εκτέλεση, διαβάστε πρώτα το σχέδιο της αναίρεσης (qorvat plan undo) και μετά τρέξτε "
                   "την (qorvat run undo).";
    }
}

void VerdictBox(std::ostringstream& out, const CheckReport& r, int verdict) {
    out << "<div class=\"verdict " << VerdictClass(verdict) << "\">" << VerdictWord(verdict) << ": ";
    if (verdict == kExitHoldsBarStatementItems)
        out << "κάθε άλλη γραμμή συμφωνεί με την εκτέλεση· τα είδη που επέλεξε η εντολή της ("
            << r.check.statementItems->size()
            << ") πέρασαν το καθένα από την παλιά κατηγορία στη νέα, και ποια είναι το βεβαιώνετε εσείς από τον "
               "κατάλογο.";
    else if (verdict == kExitHolds)
        out << "τα βιβλία συμφωνούν με την εκτέλεση.";
    else if (verdict == kExitHoldsOnCoveredColumns)
        out << "κάθε γραμμή συμφωνεί με την εκτέλεση σε κάθε στήλη που ελέγχθηκε· οι στήλες "
            << Html(NotCoveredList(r.check.NotCovered())) << " δεν ελέγχθηκαν.";
    else if (verdict == kExitHoldsWithChangesSince)
        out << "κάθε αλλαγή της εκτέλεσης είναι στη θέση της· άλλες εγγραφές άλλαξαν μετά το στιγμιότυπο ("
            << Counted(static_cast<std::int64_t>(DifferenceCount(r)), "αλλαγή", "αλλαγές") << ") και φαίνονται παρακάτω.";
    else if (verdict == kExitSnapshotShowsRunDone)
        out << "πάρθηκε μετά την εκτέλεση και δεν αποδεικνύει τίποτα γι' αυτήν.";
    else
        out << "τα βιβλία δεν συμφωνούν με την εκτέλεση (" << Counted(static_cast<std::int64_t>(DifferenceCount(r)), "διαφορά", "διαφορές")
            << ").";
    // 7, 8, 9 and a difference win over the columns not covered; the box names them still.
    if (verdict != kExitHoldsOnCoveredColumns && !r.check.NotCovered().empty())
        out << " Δεν ελέγχθηκαν οι στήλες " << Html(NotCoveredList(r.check.NotCovered()))
            << ", που καμία σύνοψη δεν καλύπτει.";
    out << "</div>\n<p class=\"next\">" << NextStep(verdict) << "</p>\n";
}

// The run, the books and the check in one table at the top.
void CheckFacts(std::ostringstream& out, const CheckReport& r) {
    const RunClaim& run = r.check.run;
    const Snapshot& now = r.check.found;
    const auto cell = [&](const char* name, const std::string& value) {
        out << "<tr><th>" << name << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    out << "<table class=\"facts\">\n";
    cell("Εκτέλεση", "αρ. " + std::to_string(run.number) + ", " + ProcedureTitle(run.kind) + ", " +
                         ShownTime(run.time) + ", " + run.user + "@" + run.computer);
    cell("Βάση της εταιρείας", now.target.empty() ? r.before.target : now.target);
    cell("Διακομιστής", now.serverProduct.empty() ? r.before.serverProduct : now.serverProduct);
    cell("Όνομα του διακομιστή", r.before.server.empty() ? "— (το στιγμιότυπο δεν ονομάζει διακομιστή)" : r.before.server);
    cell("Ώρα του ελέγχου", ShownTime(now.serverTime));
    cell("Έλεγχος από", r.checkedBy.empty() ? "—" : r.checkedBy);
    out << "</table>\n";
}

void DigestLine(std::ostringstream& out, const CheckReport& r, const TableComparison& t, const RowDifference& d) {
    out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> " << Html(TableTitle(t.table)) << ", ";
    if (d.kind == Mismatch::CopyMissing)
        out << "λείπει το αντίγραφο της εγγραφής " << Html(d.source) << " στην κατηγορία "
            << Html(CategoryName(r.before, t.table, d.expected));
    else if (d.kind == Mismatch::Missing)
        out << "κλειδί " << Html(RowName(r, t.table, d.key)) << ": η εγγραφή λείπει";
    else if (d.kind == Mismatch::Content || d.kind == Mismatch::Column)
        out << "κλειδί " << Html(RowName(r, t.table, d.key)) << ": " << Html(WhatDiffers(t, d));
    else
        out << "κλειδί " << Html(RowName(r, t.table, d.key)) << ": αναμένεται " << Html(CategoryName(r.before, t.table, d.expected))
            << ", βρέθηκε " << Html(CategoryName(r.before, t.table, d.found))
            << (d.bearing == Bearing::ChangedSince ? " (αλλαγή μετά το στιγμιότυπο)" : "");
    out << CausesText(r) << "</li>\n";
}

void DifferenceDigest(std::ostringstream& out, const CheckReport& r) {
    constexpr std::size_t kShown = 20;
    std::size_t total = 0;
    out << "<ul>\n";
    for (const TableComparison& t : r.check.comparison.tables)
        for (const RowDifference& d : t.differences)
            if (total++ < kShown) DigestLine(out, r, t, d);
    for (const RateLine& line : r.check.comparison.rates) {
        if (!line.differs || RateCountedByItsRow(r, line) || total++ >= kShown) continue;
        out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> συντελεστής της κατηγορίας "
            << Html(TaxCategoryName(r.before, line.category)) << ", " << Html(VatCategoryTitle(line.vatCategory))
            << ": αναμένεται " << Html(Rate(line.expectedText, line.expected)) << ", βρέθηκε "
            << Html(Rate(line.foundText, line.found)) << "</li>\n";
    }
    if (total > kShown) out << "<li>και " << (total - kShown) << " ακόμη: δείτε τους πίνακες παρακάτω</li>\n";
    out << "</ul>\n";
}

}  // namespace

const char* VerdictWord(int verdict) {
    switch (verdict) {
        case kExitHolds: return "ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ";
        case kExitHoldsBarStatementItems: return "ΣΥΜΦΩΝΟΥΝ ΕΚΤΟΣ ΑΠΟ ΤΗΝ ΕΠΙΛΟΓΗ ΤΩΝ ΕΙΔΩΝ";
        case kExitHoldsWithChangesSince: return "Η ΕΚΤΕΛΕΣΗ ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ, ΑΛΛΑ ΑΛΛΑ ΣΤΟΙΧΕΙΑ ΑΛΛΑΞΑΝ";
        case kExitHoldsOnCoveredColumns: return "ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ ΜΟΝΟ ΣΤΙΣ ΣΤΗΛΕΣ ΠΟΥ ΕΛΕΓΧΘΗΚΑΝ";
        case kExitSnapshotShowsRunDone: return "ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ ΔΕΙΧΝΕΙ ΤΗΝ ΕΚΤΕΛΕΣΗ ΗΔΗ ΓΙΝΩΜΕΝΗ";
        default: return "ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ";
    }
}

std::string PageStyle(const CheckReport& r) { return PageStyleOf(r.check.run.number, VerdictWord(CheckVerdict(r.check))); }

std::string PageStyleOf(int run, const std::string& verdictWord) {
    // Only this program's own words and a number go into the CSS string.
    return std::string(kStyle) + "@page { size: A4; margin: 14mm 12mm 16mm 12mm;\n  @bottom-center { content: \"Σελίδα \" "
           "counter(page) \" από \" counter(pages) \" · Έλεγχος της εκτέλεσης αρ. " +
           std::to_string(run) + " · " + verdictWord +
           "\";\n    font-family: \"DejaVu Sans\", Arial, sans-serif; font-size: 8pt; color: #333; } }\n";
}

void HeadSection(std::ostringstream& out, const CheckReport& r) {
    const int verdict = CheckVerdict(r.check);
    out << "<h1>Έλεγχος των βιβλίων μετά την αλλαγή ΦΠΑ</h1>\n";
    for (const std::string& record : r.passedOver)
        out << "<p class=\"warn\">Παραλείφθηκε με εντολή του διαχειριστή, ως εκτέλεση σε άλλη εταιρεία: "
            << Html(record) << "</p>\n";
    VerdictBox(out, r, verdict);
    CheckFacts(out, r);
    for (const std::string& problem : r.check.comparison.problems)
        out << "<p class=\"mark\">ΔΙΑΦΟΡΑ: " << Html(problem) << "</p>\n";
    if (!r.check.Holds()) DifferenceDigest(out, r);
}

}  // namespace qor::qorvat::safety::report
