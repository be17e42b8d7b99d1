// The head of the check's page: what the verdict is, what to do next, which
// run on which books, and the first differences, so that the first page
// says what is wrong.
#include <algorithm>

#include "safety/check/check_verdict.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety::report {
namespace {

// The class names are tied to the markup written elsewhere: holds, differs and unproven come from
// VerdictClass, and mark, warn, next and facts from the functions below. The print rules repeat a
// table's head on each page, keep a row in one piece and hold a heading to what follows it.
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

// Amber is the fallback. Any verdict that is neither a plain success nor a plain difference gets
// it, so a new exit code would not turn up green unless it is added here.
const char* VerdictClass(int verdict) {
    if (verdict == kExitHolds) return "holds";
    if (verdict == kExitDiffers) return "differs";
    return "unproven";
}

// The default serves a difference and any code without a case of its own, so a new verdict would
// tell the reader to look into an undo until it gets its own sentence.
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

// The later runs that wrote rows that differ: an undo of this run waits on
// theirs, and the page says so where it tells the undo as the next step.
std::string InTheWay(const CheckReport& r, int verdict) {
    // The warning belongs to the advice about an undo, so it is given for a difference alone. The
    // other verdicts get an empty text, which adds nothing to the paragraph.
    if (verdict != kExitDiffers) return "";
    std::string text;
    for (const LaterRun& later : r.after) {
        // Starts afresh for each later run and, once true, stops further calls to Touches. A run
        // is thus named once, however many of the differing rows it wrote.
        bool wrote = false;
        for (const TableComparison& t : r.check.comparison.tables)
            for (const RowDifference& d : t.differences) wrote = wrote || later.Touches(t.table, d.expected, d.found);
        if (!wrote) continue;
        // A run without a number leaves the letter N in the command for the reader to fill in; run
        // 14 gives "--run 14".
        const std::string number = later.number ? std::to_string(later.number) : "N";
        text += " Η μεταγενέστερη εκτέλεση " + Html(later.described) +
                " άλλαξε εγγραφές που διαφέρουν: αναιρέστε πρώτα εκείνη, με το στιγμιότυπο που πάρθηκε πριν από αυτήν "
                "(qorvat plan undo --run " + number + "), και μετά αυτήν.";
    }
    return text;
}

// Takes the verdict from its caller, so the box's colour, its headline, its sentence and the next
// step all rest on one value.
void VerdictBox(std::ostringstream& out, const CheckReport& r, int verdict) {
    out << "<div class=\"verdict " << VerdictClass(verdict) << "\">" << VerdictWord(verdict) << ": ";
    // statementItems is read below without a test, so this verdict must come only from a check
    // that has the set.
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
    // The advice and the later runs that must be undone first share one paragraph, so nobody reads
    // of the undo without its condition.
    out << "</div>\n<p class=\"next\">" << NextStep(verdict) << InTheWay(r, verdict) << "</p>\n";
}

// The run, the books and the check in one table at the top.
void CheckFacts(std::ostringstream& out, const CheckReport& r) {
    const RunClaim& run = r.check.run;
    const Snapshot& now = r.check.found;
    // The heading goes out as it is and must be the program's own text. The value may hold
    // anything, so it is escaped here, once, for every row.
    const auto cell = [&](const char* name, const std::string& value) {
        out << "<tr><th>" << name << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    out << "<table class=\"facts\">\n";
    cell("Εκτέλεση", "αρ. " + std::to_string(run.number) + ", " + ProcedureTitle(run.kind) + ", " +
                         ShownTime(run.time) + ", " + run.user + "@" + run.computer);
    // The base's name comes from the check, and from the snapshot only when the check has none.
    // The server below is titled from the snapshot.
    cell("Βάση της εταιρείας", now.target.empty() ? r.before.target : now.target);
    cell("Διακομιστής", ServerTitle(r.before));
    cell("Ώρα του ελέγχου", ShownTime(now.serverTime));
    cell("Έλεγχος από", r.checkedBy.empty() ? "—" : r.checkedBy);
    out << "</table>\n";
}

// The differences of one table, kind and pair of categories, counted: 37
// rows of one move read as one line, and the rows follow in the tables.
struct DifferenceGroup {
    // Points into the report, as does the row below, so the report must outlive the groups and its
    // lists must not change meanwhile.
    const TableComparison* table;
    // The first row met stands for the whole group: later rows are compared with it, and the line
    // is worded from it.
    const RowDifference* first;
    std::size_t rows = 0;
    // The causes of all the group's rows, each text once, in the order met.
    std::vector<std::string> causes;
};

// The category found matters only when the category is what differs. Rows expected in 3 and found
// in 5 and in 7 make two groups, while two missing rows expected in 3 make one. Tables are
// compared by address, so t must be a reference into the report and not a copy.
bool SameGroup(const DifferenceGroup& g, const TableComparison& t, const RowDifference& d) {
    const RowDifference& f = *g.first;
    return g.table == &t && f.kind == d.kind && f.expected == d.expected && f.bearing == d.bearing &&
           (d.kind != Mismatch::Category || f.found == d.found);
}

std::vector<DifferenceGroup> DifferenceGroups(const CheckReport& r) {
    std::vector<DifferenceGroup> groups;
    for (const TableComparison& t : r.check.comparison.tables)
        for (const RowDifference& d : t.differences) {
            auto group = std::find_if(groups.begin(), groups.end(), [&](const DifferenceGroup& g) { return SameGroup(g, t, d); });
            // A new group starts at 0 rows because the next step counts the row that opened it.
            // insert returns a fresh iterator, which is needed since the vector may have moved.
            // Groups therefore stand in the order their first rows are met.
            if (group == groups.end()) group = groups.insert(groups.end(), DifferenceGroup{&t, &d, 0, {}});
            ++group->rows;
            // Looked up for each row, not just the first, since rows of one group may have
            // different causes.
            for (const std::string& cause : PossibleCauses(r, t.table, d))
                if (std::find(group->causes.begin(), group->causes.end(), cause) == group->causes.end())
                    group->causes.push_back(cause);
        }
    return groups;
}

void GroupLine(std::ostringstream& out, const CheckReport& r, const DifferenceGroup& g) {
    const std::string& table = g.table->table;
    const RowDifference& d = *g.first;
    out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> " << Html(TableTitle(table)) << ", ";
    // A category difference names both categories. For the other kinds the expected category and
    // the kind's title say enough, and SameGroup ignores the found one for them, so it could not
    // be given for the whole group.
    if (d.kind == Mismatch::Category)
        out << "αναμένεται " << Html(CategoryName(r.before, table, d.expected)) << ", βρέθηκε "
            << Html(CategoryName(r.before, table, d.found))
            << (d.bearing == Bearing::ChangedSince ? " (αλλαγή μετά το στιγμιότυπο)" : "");
    else
        out << "κατηγορία " << Html(CategoryName(r.before, table, d.expected)) << ": " << MismatchTitle(d.kind)
            << (d.bearing == Bearing::ChangedSince ? " (αλλαγή μετά το στιγμιότυπο)" : "");
    out << ": " << Counted(static_cast<std::int64_t>(g.rows), "εγγραφή", "εγγραφές");
    // Causes hold for at least one row of the group, not necessarily for all, and are worded as
    // possible.
    if (!g.causes.empty()) {
        out << " <span class=\"warn\">(πιθανή αιτία, μεταγενέστερη εκτέλεση: ";
        for (std::size_t i = 0; i < g.causes.size(); ++i) out << (i ? "· " : "") << Html(g.causes[i]);
        out << ")</span>";
    }
    out << "</li>\n";
}

// Lists the groups first and the rates after them, each as a bullet.
void DifferenceDigest(std::ostringstream& out, const CheckReport& r) {
    const std::vector<DifferenceGroup> groups = DifferenceGroups(r);
    out << "<ul>\n";
    for (const DifferenceGroup& g : groups) GroupLine(out, r, g);
    for (const RateLine& line : r.check.comparison.rates) {
        // A rate that RateCountedByItsRow answers for is left out of this list, so it can be
        // shorter than the terminal's, which prints every differing rate.
        if (!line.differs || RateCountedByItsRow(r, line)) continue;
        out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> συντελεστής της κατηγορίας "
            << Html(TaxCategoryName(r.before, line.category)) << ", " << Html(VatCategoryTitle(r.before, line.vatCategory))
            << ": αναμένεται " << Html(Rate(line.expectedText, line.expected)) << ", βρέθηκε "
            << Html(Rate(line.foundText, line.found)) << "</li>\n";
    }
    out << "</ul>\n";
    // This sentence speaks of rows with keys, so a digest made of rates alone goes without it.
    if (!groups.empty()) out << "<p class=\"lead\">Κάθε εγγραφή με το κλειδί της φαίνεται στον πίνακά της, παρακάτω.</p>\n";
}

// The later runs on the same books, at the top: the first place to look
// for a row changed since, and the runs an undo of this one waits on.
void LaterRuns(std::ostringstream& out, const CheckReport& r) {
    // Without later runs nothing is written, not even an empty paragraph.
    if (r.after.empty()) return;
    out << "<p class=\"warn\">Μεταγενέστερες εκτελέσεις στα ίδια βιβλία, μετά από αυτήν: ";
    for (std::size_t i = 0; i < r.after.size(); ++i) out << (i ? "· " : "") << Html(r.after[i].described);
    out << ".</p>\n";
}

}  // namespace

// Used both in the verdict box and in the foot of the printed pages, so the two can't disagree.
// The words go unescaped into HTML and into a quoted CSS string, so they must hold no double
// quote, backslash or markup sign.
const char* VerdictWord(int verdict) {
    switch (verdict) {
        case kExitHolds: return "ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ";
        case kExitHoldsBarStatementItems: return "ΣΥΜΦΩΝΟΥΝ ΕΚΤΟΣ ΑΠΟ ΤΗΝ ΕΠΙΛΟΓΗ ΤΩΝ ΕΙΔΩΝ";
        case kExitHoldsWithChangesSince: return "Η ΕΚΤΕΛΕΣΗ ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ· ΑΛΛΑΞΑΝ ΚΑΙ ΑΛΛΑ ΣΤΟΙΧΕΙΑ ΑΠΟ ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ";
        case kExitHoldsOnCoveredColumns: return "ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ ΜΟΝΟ ΣΤΙΣ ΣΤΗΛΕΣ ΠΟΥ ΕΛΕΓΧΘΗΚΑΝ";
        case kExitSnapshotShowsRunDone: return "ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ ΔΕΙΧΝΕΙ ΤΗΝ ΕΚΤΕΛΕΣΗ ΗΔΗ ΓΙΝΩΜΕΝΗ";
        default: return "ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ";
    }
}

std::string PageStyle(const CheckReport& r) { return PageStyleOf(r.check.run.number, VerdictWord(CheckVerdict(r.check))); }

// Needs only a number and a word, so a style can be made without a report. For run 12 the foot of
// the second of three pages reads "Σελίδα 2 από 3 · Έλεγχος της εκτέλεσης αρ. 12 · " and then the
// verdict's word; the browser fills in the page numbers when it prints.
std::string PageStyleOf(int run, const std::string& verdictWord) {
    // Only this program's own words and a number go into the CSS string.
    return std::string(kStyle) + "@page { size: A4; margin: 14mm 12mm 16mm 12mm;\n  @bottom-center { content: \"Σελίδα \" "
           "counter(page) \" από \" counter(pages) \" · Έλεγχος της εκτέλεσης αρ. " +
           std::to_string(run) + " · " + verdictWord +
           "\";\n    font-family: \"DejaVu Sans\", Arial, sans-serif; font-size: 8pt; color: #333; } }\n";
}

// Writes straight into the caller's stream. Runs passed over come before the verdict, so a reader
// learns what was set aside before relying on it.
void HeadSection(std::ostringstream& out, const CheckReport& r) {
    const int verdict = CheckVerdict(r.check);
    out << "<h1>Έλεγχος των βιβλίων μετά την αλλαγή ΦΠΑ</h1>\n";
    for (const std::string& record : r.passedOver)
        out << "<p class=\"warn\">Παραλείφθηκε με εντολή του διαχειριστή, ως εκτέλεση σε άλλη εταιρεία: "
            << Html(record) << "</p>\n";
    VerdictBox(out, r, verdict);
    CheckFacts(out, r);
    LaterRuns(out, r);
    // Problems are written whatever the verdict, each as its own paragraph, since they belong to
    // no table or group.
    for (const std::string& problem : r.check.comparison.problems)
        out << "<p class=\"mark\">ΔΙΑΦΟΡΑ: " << Html(problem) << "</p>\n";
    // Asks the check itself and not the exit code, and a check that holds gets no digest.
    if (!r.check.Holds()) DifferenceDigest(out, r);
}

}  // namespace qor::qorvat::safety::report
