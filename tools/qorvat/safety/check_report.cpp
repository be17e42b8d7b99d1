/*
 * Renders a finished check in three forms: a Greek HTML page, a JSON document and a short English
 * summary for the terminal. Nothing here compares the books again; verdict, tables and rates are
 * read from the RunCheck inside the report. The page's section writers append to one shared
 * stream, so the order in which CheckReportHtml calls them is the order of the page. EbooksLinesOf
 * stands apart: it derives the e-books lines from a check and the code table, and the page and the
 * JSON then read such lines from the report's ebooks, without deriving them themselves.
 */
#include "safety/check_report.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "journal/password_scrub.h"
#include "journal/record_format.h"

namespace qor::companion::safety {
namespace {

// Each text of a report is scrubbed of password forms as it is escaped, and
// never the finished page or document: a scrub of escaped text runs a hidden
// value on over the escaping and the markup after it.
std::string JsonString(std::string_view text) { return journal::JsonString(journal::ScrubPasswords(text)); }

// Both kinds of quotes are escaped, so the result fits inside an attribute as well as between
// tags. Going byte by byte does not harm Greek text: in UTF-8 the bytes of a multi-byte character
// are never equal to these ASCII characters.
std::string Html(const std::string& text) {
    std::string out;
    for (const char c : journal::ScrubPasswords(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The names are matched exactly, case included. A table that is not listed gets an empty title;
// TableSection prints the table's own name beside the title, so the heading still says which table
// it is.
const char* TableTitle(const std::string& table) {
    static const std::map<std::string, const char*> titles{
        {"InvVat", "Συντελεστές ΦΠΑ"},
        {"Client", "Πελάτες"},
        {"Supplier", "Προμηθευτές"},
        {"HistDocHdSal", "Ιστορικό παραστατικών πωλήσεων"},
        {"InvPrC", "Προετοιμασία τιμολόγησης πελατών"},
        {"DocHdSal", "Παραστατικά πωλήσεων"},
        {"APMdlAcs", "Λογαριασμοί μοντέλων λογιστικοποίησης"},
        {"DocHdPur", "Παραστατικά αγορών"},
        {"material", "Είδη (κατηγορία ΦΠΑ)"},
    };
    const auto found = titles.find(table);
    return found == titles.end() ? "" : found->second;
}

// Without a default label, a compiler can warn here when RunKind gains a value. The return after
// the switch serves a value outside the enum.
const char* ProcedureTitle(RunKind kind) {
    switch (kind) {
        case RunKind::Switch: return "Επαναφορά φορολογικών κατηγοριών";
        case RunKind::Transfer: return "Εφαρμογή νέων συντελεστών ΦΠΑ";
        case RunKind::Items: return "Μεταβολή κατηγορίας ΦΠΑ ειδών";
    }
    return "";
}

// A role that is not listed is shown by its own name, so its row on the page keeps a heading.
std::string RoleTitle(const std::string& role) {
    static const std::map<std::string, const char*> titles{
        {"newRates", "Κατηγορία με τους νέους συντελεστές"},
        {"newRatesTo", "Κωδικός που παίρνουν οι νέοι συντελεστές"},
        {"inUse", "Κατηγορία σε χρήση"},
        {"oldRatesTo", "Κατηγορία παλαιών συντελεστών"},
        {"normalInUse", "Κανονικό καθεστώς: κατηγορία σε χρήση"},
        {"normalOldRatesTo", "Κανονικό καθεστώς: κατηγορία παλαιών συντελεστών"},
        {"reducedInUse", "Μειωμένο καθεστώς: κατηγορία σε χρήση"},
        {"reducedOldRatesTo", "Μειωμένο καθεστώς: κατηγορία παλαιών συντελεστών"},
        {"current", "Υφιστάμενη κατηγορία ΦΠΑ"},
        {"new", "Νέα κατηγορία ΦΠΑ"},
    };
    const auto found = titles.find(role);
    return found == titles.end() ? role : found->second;
}

// Each result is a fixed text with nothing to escape, and RatesSection relies on that: it writes
// the title without Html(). An empty or unknown regime gives the dash.
const char* RegimeTitle(const std::string& regime) {
    if (regime == "normal") return "κανονικό";
    if (regime == "reduced") return "μειωμένο";
    return "—";
}

// An empty category equals none of the three numbers, so it falls through to CategoryText like any
// other code.
std::string VatCategoryTitle(const Category& vat) {
    if (vat == 0) return "Κανονικός (0)";
    if (vat == 1) return "Μειωμένος (1)";
    if (vat == 2) return "Υπερμειωμένος (2)";
    return CategoryText(vat);
}

const char* MismatchTitle(Mismatch kind) {
    switch (kind) {
        case Mismatch::Category: return "άλλη κατηγορία";
        case Mismatch::Missing: return "η εγγραφή λείπει";
        case Mismatch::Content: return "άλλο περιεχόμενο";
        case Mismatch::CopyMissing: return "λείπει αντίγραφο";
        case Mismatch::Column: return "άλλη τιμή σε άλλη στήλη";
    }
    return "";
}

// These words go into the JSON between quotes without JsonString, so they must hold no quote,
// backslash or control character.
const char* MismatchName(Mismatch kind) {
    switch (kind) {
        case Mismatch::Category: return "category";
        case Mismatch::Missing: return "missing";
        case Mismatch::Content: return "content";
        case Mismatch::CopyMissing: return "copyMissing";
        case Mismatch::Column: return "column";
    }
    return "";
}

// The JSON's words for the verdicts. They mostly follow the enumerators, but ShowsRunDone is
// written as "snapshotShowsRunDone", so search for the word as well as the enumerator when
// changing one.
const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Holds: return "holds";
        case Verdict::HoldsWithChangesSince: return "holdsWithChangesSince";
        case Verdict::HoldsBarStatementItems: return "holdsBarStatementItems";
        case Verdict::ShowsRunDone: return "snapshotShowsRunDone";
        case Verdict::Unfit: return "unfit";
        case Verdict::Differs: return "differs";
    }
    return "";
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return list;
}

// "7 Παλαιοί συντελεστές" for a tax category of the host's list.
std::string TaxCategoryName(const Snapshot& before, const Category& category) {
    // The code is also the place in the snapshot's list, counted from 0. With eight names in the
    // list, 7 is shown with the eighth name and 8 as the bare number; a negative code is shown
    // bare too.
    if (!category) return "NULL";
    std::string text = std::to_string(*category);
    if (*category >= 0 && static_cast<std::size_t>(*category) < before.taxCategories.size())
        text += " " + before.taxCategories[static_cast<std::size_t>(*category)];
    return text;
}

// The item table's category is a VAT category, not a tax category, so looking it up in the list of
// tax categories would put a wrong name beside the number.
std::string CategoryName(const Snapshot& before, const std::string& table, const Category& category) {
    return table == kItemTable.name ? CategoryText(category) : TaxCategoryName(before, category);
}

std::string ShownTime(const std::string& iso) {
    // The first 19 characters hold the date and the time to the second; a shorter text is returned
    // as it came. The zone is searched for from there on, so that the hyphens of the date are not
    // taken for an offset. A time ending in 08:30:00.125+02:00 ends in "08:30:00 (+02:00)": the
    // fraction is dropped. One ending in Z is marked UTC.
    if (iso.size() < 19) return iso;
    std::string text = iso.substr(0, 10) + " " + iso.substr(11, 8);
    const std::size_t zone = iso.find_first_of("Z+-", 19);
    if (zone != std::string::npos) text += iso[zone] == 'Z' ? " UTC" : " (" + iso.substr(zone) + ")";
    return text;
}

// A rate that is not there is a dash and not "0 %", which would read as a rate.
std::string Rate(const std::optional<double>& rate) { return rate ? NumberText(*rate) + " %" : "—"; }
// A rate line's rate as the server's decimal text, which a number would round.
std::string Rate(const Cell& text, const std::optional<double>& rate) { return text ? *text + " %" : Rate(rate); }

// Adds problems, row differences and differing rates: one problem, tables with 3 and 0 differences
// and one differing rate make 5. Row differences count whatever their bearing, so changes made
// since the snapshot are in the sum. The page's verdict box, the JSON and the summary share this
// figure.
std::size_t DifferenceCount(const RunCheck& check) {
    std::size_t count = check.comparison.problems.size();
    for (const TableComparison& t : check.comparison.tables) count += t.differences.size();
    for (const RateLine& r : check.comparison.rates) count += r.differs ? 1 : 0;
    return count;
}

// The first regime that ran and names the category, as the one in use or as the one the old rates
// go to, gives the answer, so order matters if two regimes name the same code. A regime that did
// not run is passed over. An empty string means no regime was found; the page shows it as a dash
// and the JSON as null.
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

// An item that the run's statement chose, as the rows show it: its key,
// its category in the snapshot and now.
struct ChosenItem {
    Key key;
    // Empty when the table or the item's row is not there, and also when the row's category is
    // itself null; the two cases look the same from here on.
    Category from, to;
};

// Keeps the order of statementItems and gives one entry for each key, even for a key that neither
// the snapshot nor the present rows hold, so the number of entries agrees with the count printed
// beside them.
std::vector<ChosenItem> ChosenItems(const CheckReport& r) {
    std::vector<ChosenItem> items;
    // A list that is absent and a list that is empty both give no items. A caller for which the
    // two differ must look at statementItems itself, as CheckReportJson does.
    if (!r.check.statementItems) return items;
    const TableRows* was = r.before.Table(kItemTable.name);
    const TableRows* is = r.check.found.Table(kItemTable.name);
    for (const Key& key : *r.check.statementItems) {
        ChosenItem item{key, std::nullopt, std::nullopt};
        if (was && was->categories.count(key)) item.from = was->categories.at(key);
        if (is && is->categories.count(key)) item.to = is->categories.at(key);
        items.push_back(item);
    }
    return items;
}

// The items listed for the accountant, who alone can say that the statement
// chose them: no server can run it again on the snapshot's rows.
void ChosenItemsSection(std::ostringstream& out, const CheckReport& r) {
    // Without a list the section is left out; with an empty list it is written with a count of 0
    // and no rows.
    if (!r.check.statementItems) return;
    out << "<h2>Είδη που επέλεξε η εντολή της εκτέλεσης</h2>\n<p>Εντολή: <code>" << Html(r.check.run.keys)
        << "</code>. Δεν μπορεί να εκτελεστεί ξανά στις γραμμές του στιγμιότυπου· ως επιλεγμένα λογίζονται τα είδη "
           "που πέρασαν από την παλιά κατηγορία ΦΠΑ στη νέα. Βεβαιωθείτε ότι είναι αυτά που έπρεπε ("
        << r.check.statementItems->size()
        << ").</p>\n<table>\n<tr><th>Κλειδί είδους</th><th>Κατηγορία ΦΠΑ στο στιγμιότυπο</th><th>Κατηγορία ΦΠΑ "
           "τώρα</th></tr>\n";
    for (const ChosenItem& item : ChosenItems(r))
        out << "<tr><td>" << Html(item.key) << "</td><td>" << Html(CategoryText(item.from)) << "</td><td>"
            << Html(CategoryText(item.to)) << "</td></tr>\n";
    out << "</table>\n";
}

// Written into the style element as it stands, since Html() would turn its quotes into entities.
// The class names are repeated in the markup written below, so a rename has to be made in both
// places. The page links to no other resource, so it can be kept and printed as a single file.
const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1.5em; }
h1 { font-size: 15pt; margin: 0 0 .4em 0; }
h2 { font-size: 12pt; margin: 1.2em 0 .3em 0; border-bottom: 1px solid #999; }
h3 { font-size: 10.5pt; margin: .9em 0 .2em 0; }
.verdict { border: 3px solid; padding: .6em .8em; font-size: 13pt; font-weight: bold; margin: .5em 0 1em 0; }
.verdict.holds { border-color: #1a7f37; background: #e6f4ea; }
.verdict.differs { border-color: #b3261e; background: #fbe9e7; }
.verdict.unproven { border-color: #b26a00; background: #fff4e0; }
table { border-collapse: collapse; margin: .3em 0 .6em 0; }
th, td { border: 1px solid #888; padding: .15em .5em; text-align: left; vertical-align: top; }
th { background: #eee; }
td.n { text-align: right; }
tr.diff td { background: #fbe9e7; }
.mark { color: #b3261e; font-weight: bold; }
.ok { color: #1a7f37; }
.later { color: #555; }
.warn { color: #8a5a00; }
p.keys { font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; margin: .2em 0; word-break: break-all; }
@media print { body { margin: 0; } h2 { break-after: avoid; } tr { break-inside: avoid; } }
)";

// The first differences at the top, so that the first page says what is wrong.
void DifferenceDigest(std::ostringstream& out, const CheckReport& r) {
    // One limit for rows and rates together, not one for each table.
    constexpr std::size_t kShown = 20;
    std::size_t listed = 0;
    std::size_t total = 0;
    out << "<ul>\n";
    for (const TableComparison& t : r.check.comparison.tables)
        for (const RowDifference& d : t.differences) {
            // Goes on counting past the limit instead of leaving the loop, because the closing
            // line needs the full total: with 25 differences, 20 are listed and the line says that
            // 5 more follow.
            if (total++ >= kShown) continue;
            ++listed;
            out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> " << Html(t.table) << ", ";
            // A missing copy has no key of its own, so the line names the snapshot's row it should
            // have been made from.
            if (d.kind == Mismatch::CopyMissing)
                out << "λείπει το αντίγραφο της εγγραφής " << Html(d.source) << " στην κατηγορία "
                    << Html(CategoryName(r.before, t.table, d.expected));
            else if (d.kind == Mismatch::Missing)
                out << "κλειδί " << Html(d.key) << ": η εγγραφή λείπει";
            else if (d.kind == Mismatch::Content)
                out << "κλειδί " << Html(d.key) << ": " << Html(d.detail);
            else
                out << "κλειδί " << Html(d.key) << ": αναμένεται " << Html(CategoryName(r.before, t.table, d.expected))
                    << ", βρέθηκε " << Html(CategoryName(r.before, t.table, d.found));
            out << "</li>\n";
        }
    // The rates come after the rows and share their count. When the rows have used up the limit,
    // differing rates are not listed here but only counted; RatesSection still marks each of them.
    for (const RateLine& line : r.check.comparison.rates) {
        if (!line.differs) continue;
        if (total++ >= kShown) continue;
        ++listed;
        out << "<li><span class=\"mark\">ΔΙΑΦΟΡΑ</span> συντελεστής της κατηγορίας "
            << Html(TaxCategoryName(r.before, line.category)) << ", " << Html(VatCategoryTitle(line.vatCategory))
            << ": αναμένεται " << Html(Rate(line.expectedText, line.expected)) << ", βρέθηκε "
            << Html(Rate(line.foundText, line.found)) << "</li>\n";
    }
    if (total > listed) out << "<li>και " << (total - listed) << " ακόμη: δείτε τους πίνακες παρακάτω</li>\n";
    out << "</ul>\n";
}

void RunSection(std::ostringstream& out, const CheckReport& r) {
    const RunClaim& run = r.check.run;
    out << "<h2>Η εκτέλεση</h2>\n<table>\n";
    // Escapes both name and value, so callers pass plain text; text escaped beforehand would show
    // its entities. It writes a bare table row, so each call must come between an opening and a
    // closing table tag. The same helper serves both tables of this section.
    const auto row = [&](const std::string& name, const std::string& value) {
        out << "<tr><th>" << Html(name) << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    row("Εκτέλεση", "αρ. " + std::to_string(run.number) + " του ημερολογίου");
    row("Διαδικασία", std::string(ProcedureTitle(run.kind)) + " (" + run.procedure + ")");
    row("Χρήστης", run.user + "@" + run.computer);
    row("Ώρα", ShownTime(run.time));
    row("Πρόγραμμα", run.program + " " + run.version);
    // Only "committed" is put into Greek. Any other outcome appears in the journal's own word.
    row("Αποτέλεσμα", run.outcome == "committed" ? "οριστικοποιήθηκε (committed)" : run.outcome);
    // The text recorded with the category comes first, since it is what the run itself noted.
    // Without it the name is taken from the snapshot's list, except for an item run: its codes are
    // VAT categories, which that list does not name, so the number stands alone.
    for (const ClaimedCategory& c : run.categories) {
        std::string value = std::to_string(c.code);
        if (!c.text.empty()) value += " " + c.text;
        else if (run.kind != RunKind::Items) value = TaxCategoryName(r.before, c.code);
        row(RoleTitle(c.role), value);
    }
    // A rate of zero or below is shown as a dash. Regimes that did not run keep their row and are
    // marked as not run, so that the reader sees they were considered.
    for (const ClaimedRegime& regime : run.regimes) {
        std::string rates;
        for (std::size_t i = 0; i < regime.rates.size(); ++i)
            rates += (i ? ", " : "") + (regime.rates[i] > 0 ? NumberText(regime.rates[i]) + " %" : std::string("—"));
        row(std::string("Νέοι συντελεστές, ") + RegimeTitle(regime.name) + " καθεστώς",
            rates + (regime.ran ? "" : " (δεν εκτελέστηκε)"));
    }
    if (run.kind == RunKind::Items) row("Επιλεγμένα είδη", run.keys);
    row("Εντολές", std::to_string(run.statements.size()));
    out << "</table>\n";
    out << "<h2>Το στιγμιότυπο πριν την εκτέλεση</h2>\n<table>\n";
    row("Ώρα του διακομιστή", ShownTime(r.before.serverTime));
    row("Βάση", r.before.target + " (" + r.before.serverProduct + ")");
    out << "</table>\n";
}

void TableSection(std::ostringstream& out, const CheckReport& r, const TableComparison& t) {
    out << "<h3>" << Html(TableTitle(t.table)) << " (" << Html(t.table) << ", στήλη " << Html(t.categoryColumn)
        << ", κλειδί " << Html(t.keyColumn) << "): ";
    // Holds() is strict: a row changed since the snapshot makes the heading report a difference,
    // even when the run's own effects are all in place and the verdict says so.
    if (t.Holds()) out << "<span class=\"ok\">συμφωνεί</span>";
    else out << "<span class=\"mark\">ΔΙΑΦΟΡΑ σε " << t.differences.size() << " εγγραφές</span>";
    out << "</h3>\n<table>\n<tr><th>Κατηγορία</th><th>Αναμένονται</th><th>Βρέθηκαν</th><th>Μεταγενέστερες</th><th></th></tr>\n";
    // The counts can agree while rows differ: if one row went from 3 to 5 and another from 5 to 3
    // by mistake, both categories still find as many rows as they expect. The table of differences
    // below is what shows such rows, so an unmarked count proves nothing alone.
    for (const CategoryCount& c : t.counts) {
        const bool differs = c.expected != c.found;
        out << "<tr" << (differs ? " class=\"diff\"" : "") << "><td>" << Html(CategoryName(r.before, t.table, c.category))
            << "</td><td class=\"n\">" << c.expected << "</td><td class=\"n\">" << c.found << "</td><td class=\"n\">"
            << c.later << "</td><td>" << (differs ? "<span class=\"mark\">ΔΙΑΦΟΡΑ</span>" : "") << "</td></tr>\n";
    }
    out << "</table>\n";
    if (!t.leftOut.empty())
        out << "<p>Στήλες εκτός ελέγχου κατά τη ρύθμιση (τις αλλάζουν triggers της εγκατάστασης): " << Html(NameList(t.leftOut))
            << "</p>\n";
    if (!t.notCovered.empty())
        out << "<p>Στήλες που δεν ελέγχονται: " << Html(NameList(t.notCovered)) << "</p>\n";
    if (!t.differences.empty()) {
        out << "<table>\n<tr><th></th><th>Κλειδί</th><th>Αναμενόμενη κατηγορία</th><th>Βρέθηκε</th><th>Τι διαφέρει</th></tr>\n";
        for (const RowDifference& d : t.differences) {
            // The Greek title is the start of a phrase that the next lines finish. For a missing
            // copy the source row and the copied columns follow; for the other kinds the detail
            // follows when there is one.
            std::string what = MismatchTitle(d.kind);
            if (d.kind == Mismatch::CopyMissing) what += " της εγγραφής " + d.source + ": " + d.detail;
            else if (!d.detail.empty()) what += ": " + d.detail;
            if (d.bearing == Bearing::ChangedSince) what += " (αλλαγή μετά το στιγμιότυπο, όχι της εκτέλεσης)";
            // A row that is gone and a copy that was never found have no present category. They
            // get a dash, because CategoryName would print NULL, which is what a row that exists
            // with a null category shows.
            out << "<tr class=\"diff\"><td><span class=\"mark\">ΔΙΑΦΟΡΑ</span></td><td>"
                << Html(d.key.empty() ? "—" : d.key) << "</td><td>" << Html(CategoryName(r.before, t.table, d.expected))
                << "</td><td>"
                << Html(d.kind == Mismatch::Missing || d.kind == Mismatch::CopyMissing
                            ? std::string("—")
                            : CategoryName(r.before, t.table, d.found))
                << "</td><td>" << Html(what) << "</td></tr>\n";
        }
        out << "</table>\n";
    }
    if (!t.added.empty()) {
        out << "<p>Εγγραφές που πρόσθεσε η εκτέλεση (" << t.added.size() << "):</p>\n<p class=\"keys\">";
        for (std::size_t i = 0; i < t.added.size(); ++i) out << (i ? ", " : "") << Html(t.added[i].key);
        out << "</p>\n";
    }
    // Rows written since do not count as differences and leave the verdict alone. Every key is
    // listed, with no limit, so this part grows with the time between the run and the check.
    if (!t.later.empty()) {
        out << "<p class=\"later\">Μεταγενέστερες εγγραφές, που γράφτηκαν μετά την εκτέλεση (δεν είναι σφάλμα), "
            << t.later.size() << ":</p>\n<p class=\"keys later\">";
        for (std::size_t i = 0; i < t.later.size(); ++i)
            out << (i ? ", " : "") << Html(t.later[i].key) << " (" << Html(CategoryText(t.later[i].category)) << ")";
        out << "</p>\n";
    }
}

void RatesSection(std::ostringstream& out, const CheckReport& r) {
    out << "<h2>Συντελεστές ανά κατηγορία</h2>\n<table>\n<tr><th>Φορολογική κατηγορία</th><th>Κατηγορία ΦΠΑ</th>"
           "<th>Πριν</th><th>Αναμένεται</th><th>Βρέθηκε</th><th></th></tr>\n";
    // Rates are shown by the server's decimal text when there is one, so two rates that differ in
    // a late decimal do not look alike on the page.
    for (const RateLine& line : r.check.comparison.rates) {
        out << "<tr" << (line.differs ? " class=\"diff\"" : "") << "><td>"
            << Html(TaxCategoryName(r.before, line.category)) << "</td><td>" << Html(VatCategoryTitle(line.vatCategory))
            << "</td><td class=\"n\">" << Html(Rate(line.beforeText, line.before)) << "</td><td class=\"n\">"
            << Html(Rate(line.expectedText, line.expected))
            << "</td><td class=\"n\">" << Html(Rate(line.foundText, line.found)) << "</td><td>"
            << (line.differs ? "<span class=\"mark\">ΔΙΑΦΟΡΑ</span>" : "") << "</td></tr>\n";
    }
    out << "</table>\n";
    out << "<h2>Κωδικοί κατηγορίας ΦΠΑ των ηλεκτρονικών βιβλίων</h2>\n<table>\n<tr><th>Φορολογική κατηγορία</th>"
           "<th>Καθεστώς</th><th>Κατηγορία ΦΠΑ</th><th>Συντελεστής</th><th>Κωδικός</th></tr>\n";
    // A rate without an e-books code is a warning and not a difference: these lines enter neither
    // the verdict nor DifferenceCount.
    for (const EbooksLine& e : r.ebooks)
        out << "<tr><td>" << Html(TaxCategoryName(r.before, e.category)) << "</td><td>" << RegimeTitle(e.regime)
            << "</td><td>" << Html(VatCategoryTitle(e.vatCategory)) << "</td><td class=\"n\">" << Html(Rate(e.rate))
            << "</td><td>"
            << (e.code ? Html(*e.code) : std::string("<span class=\"warn\">χωρίς κωδικό (προειδοποίηση)</span>"))
            << "</td></tr>\n";
    out << "</table>\n<p>Πίνακας κωδικών: " << Html(r.codesPath) << "</p>\n";
}

}  // namespace

// Gives a line for each rate found in a tax category that is in use. A category is in use if the
// run names it or if rows carry it now, which keeps rates of unused categories from raising
// warnings about codes nobody needs. The lines follow the order of the comparison's rates.
std::vector<EbooksLine> EbooksLinesOf(const RunCheck& check, const EbooksCodes& codes) {
    std::set<Category> inUse;
    // An item run's codes are VAT categories and would be mistaken for tax categories in this set.
    // Negative codes are left out as well.
    for (const ClaimedCategory& c : check.run.categories)
        if (check.run.kind != RunKind::Items && c.code >= 0) inUse.insert(c.code);
    for (const TableComparison& t : check.comparison.tables) {
        // InvVat's rows are the rates themselves, so counting them would make a category count as
        // used merely for having rates. The item table counts VAT categories, which do not belong
        // in a set of tax categories.
        if (t.table == "InvVat" || t.table == kItemTable.name) continue;
        // The expected count is not asked: a category whose rows should be there but are not has
        // no row that needs a code.
        for (const CategoryCount& c : t.counts)
            if (c.found > 0 || c.later > 0) inUse.insert(c.category);
    }
    std::vector<EbooksLine> lines;
    for (const RateLine& rate : check.comparison.rates) {
        if (!inUse.count(rate.category) || !rate.found) continue;
        EbooksLine line{rate.category, RegimeOf(check.run, rate.category), rate.vatCategory, *rate.found, std::nullopt};
        // The regime has to be filled in before this call, because the code is looked up by regime
        // and rate together. When no code is found the line is kept, and the page and the JSON
        // show the gap.
        line.code = CodeFor(codes, line.regime, line.rate);
        lines.push_back(line);
    }
    return lines;
}

std::string CheckReportHtml(const CheckReport& r) {
    const bool holds = r.check.Holds();
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n<title>Έλεγχος εκτέλεσης "
        << r.check.run.number << ": " << Html(ProcedureTitle(r.check.run.kind)) << "</title>\n<style>" << kStyle
        << "</style>\n</head>\n<body>\n";
    out << "<h1>Έλεγχος των βιβλίων μετά την αλλαγή ΦΠΑ</h1>\n";
    for (const std::string& record : r.passedOver)
        out << "<p class=\"warn\">Παραλείφθηκε με εντολή του διαχειριστή, ως εκτέλεση σε άλλη εταιρεία: "
            << Html(record) << "</p>\n";
    // The verdict that leaves the items open is tested before Holds(), so that it gets its own box
    // and is not announced as plain agreement. Its branch reads the size of statementItems without
    // a test, so this verdict must come only with a list present. Verdicts not named in the chain
    // end in the last box.
    const Verdict verdict = r.check.GetVerdict();
    if (verdict == Verdict::HoldsBarStatementItems)
        out << "<div class=\"verdict unproven\">ΣΥΜΦΩΝΟΥΝ ΕΚΤΟΣ ΑΠΟ ΤΗΝ ΕΠΙΛΟΓΗ ΤΩΝ ΕΙΔΩΝ: κάθε άλλη γραμμή συμφωνεί "
               "με την εκτέλεση· τα είδη που επέλεξε η εντολή της (" << r.check.statementItems->size()
            << ") πέρασαν το καθένα από την παλιά κατηγορία στη νέα, και ποια είναι το βεβαιώνετε εσείς από τον "
               "κατάλογο.</div>\n";
    else if (holds)
        out << "<div class=\"verdict holds\">ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ: τα βιβλία συμφωνούν με την εκτέλεση.</div>\n";
    else if (verdict == Verdict::HoldsWithChangesSince)
        out << "<div class=\"verdict differs\">Η ΕΚΤΕΛΕΣΗ ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ, ΑΛΛΑ ΑΛΛΑ ΣΤΟΙΧΕΙΑ ΑΛΛΑΞΑΝ: κάθε αλλαγή της "
               "εκτέλεσης είναι στη θέση της· άλλες εγγραφές άλλαξαν μετά το στιγμιότυπο ("
            << DifferenceCount(r.check) << ") και φαίνονται παρακάτω.</div>\n";
    else if (verdict == Verdict::ShowsRunDone)
        out << "<div class=\"verdict differs\">ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ ΔΕΙΧΝΕΙ ΤΗΝ ΕΚΤΕΛΕΣΗ ΗΔΗ ΓΙΝΩΜΕΝΗ: πάρθηκε μετά την "
               "εκτέλεση και δεν αποδεικνύει τίποτα γι' αυτήν.</div>\n";
    else
        out << "<div class=\"verdict differs\">ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ: τα βιβλία δεν συμφωνούν με την εκτέλεση ("
            << DifferenceCount(r.check) << ").</div>\n";
    // Problems are printed here in full, because DifferenceDigest lists rows and rates only. The
    // number in the verdict box includes them, so it can be larger than the total the digest
    // reaches.
    for (const std::string& problem : r.check.comparison.problems)
        out << "<p class=\"mark\">ΔΙΑΦΟΡΑ: " << Html(problem) << "</p>\n";
    if (!holds) DifferenceDigest(out, r);
    RunSection(out, r);
    ChosenItemsSection(out, r);
    out << "<h2>Εγγραφές ανά πίνακα: αναμενόμενες και όσες βρέθηκαν</h2>\n"
           "<p>Αναμένονται: οι εγγραφές του στιγμιότυπου και τα αντίγραφα της εκτέλεσης, με την κατηγορία που "
           "πρέπει να έχουν τώρα. Μεταγενέστερες: εγγραφές με κλειδί που δεν υπήρχε στο στιγμιότυπο.</p>\n";
    for (const TableComparison& t : r.check.comparison.tables) TableSection(out, r, t);
    RatesSection(out, r);
    // The heading for notes is written only when something will stand under it: a rate without a
    // code or a note of the expected state.
    const bool uncoded = std::any_of(r.ebooks.begin(), r.ebooks.end(), [](const EbooksLine& e) { return !e.code; });
    if (uncoded || !r.check.expected.notes.empty()) {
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
    out << "<p>Υπογραφή λογιστή: ______________________ &nbsp; Ημερομηνία: ____________</p>\n</body>\n</html>\n";
    return out.str();
}

// The document is put together by hand: fixed names and words are written raw, texts from the data
// go through JsonString, and absent values become null. Each list writes its comma before every
// element but the first, which keeps the document valid for empty lists too.
std::string CheckReportJson(const CheckReport& r) {
    // Both branches return a std::string so that a number and the bare word null can come from one
    // expression. The null is written without quotes, unlike a text that happens to read "null".
    const auto category = [](const Category& c) { return c ? std::to_string(*c) : std::string("null"); };
    const auto rate = [](const std::optional<double>& v) { return v ? NumberText(*v) : std::string("null"); };
    const RunClaim& run = r.check.run;
    std::ostringstream out;
    out << "{\"verdict\":\"" << VerdictName(r.check.GetVerdict()) << "\""
        << ",\"differences\":" << DifferenceCount(r.check) << ",\n\"run\":{\"number\":" << run.number
        << ",\"time\":" << JsonString(run.time) << ",\"user\":" << JsonString(run.user)
        << ",\"computer\":" << JsonString(run.computer) << ",\"program\":" << JsonString(run.program)
        << ",\"procedure\":" << JsonString(run.procedure) << ",\"outcome\":" << JsonString(run.outcome)
        << ",\"categories\":[";
    for (std::size_t i = 0; i < run.categories.size(); ++i)
        out << (i ? "," : "") << "{\"role\":" << JsonString(run.categories[i].role)
            << ",\"code\":" << run.categories[i].code << ",\"text\":" << JsonString(run.categories[i].text) << "}";
    out << "],\"regimes\":[";
    for (std::size_t i = 0; i < run.regimes.size(); ++i) {
        const ClaimedRegime& g = run.regimes[i];
        // Reads three rates by place, where RunSection takes as many as there are, so each regime
        // must carry at least three.
        out << (i ? "," : "") << "{\"regime\":" << JsonString(g.name) << ",\"inUse\":" << g.inUse
            << ",\"oldRatesTo\":" << g.oldRatesTo << ",\"rates\":[" << NumberText(g.rates[0]) << ","
            << NumberText(g.rates[1]) << "," << NumberText(g.rates[2]) << "],\"ran\":" << (g.ran ? "true" : "false")
            << "}";
    }
    out << "]},\n\"snapshot\":{\"serverTime\":" << JsonString(r.before.serverTime)
        << ",\"target\":" << JsonString(r.before.target) << ",\"serverProduct\":" << JsonString(r.before.serverProduct)
        << "},\n\"problems\":[";
    for (std::size_t i = 0; i < r.check.comparison.problems.size(); ++i)
        out << (i ? "," : "") << JsonString(r.check.comparison.problems[i]);
    out << "],\n\"tables\":[";
    for (std::size_t ti = 0; ti < r.check.comparison.tables.size(); ++ti) {
        const TableComparison& t = r.check.comparison.tables[ti];
        // The table's "holds" is false for changes made since the snapshot too. To tell those from
        // the run's own, a reader has to look at "since" in each difference.
        out << (ti ? ",\n" : "\n") << "{\"table\":" << JsonString(t.table) << ",\"keyColumn\":" << JsonString(t.keyColumn)
            << ",\"categoryColumn\":" << JsonString(t.categoryColumn) << ",\"holds\":" << (t.Holds() ? "true" : "false")
            << ",\"leftOut\":[";
        for (std::size_t i = 0; i < t.leftOut.size(); ++i) out << (i ? "," : "") << JsonString(t.leftOut[i]);
        out << "],\"notCovered\":[";
        for (std::size_t i = 0; i < t.notCovered.size(); ++i) out << (i ? "," : "") << JsonString(t.notCovered[i]);
        out << "],\"counts\":[";
        for (std::size_t i = 0; i < t.counts.size(); ++i)
            out << (i ? "," : "") << "{\"category\":" << category(t.counts[i].category)
                << ",\"expected\":" << t.counts[i].expected << ",\"found\":" << t.counts[i].found
                << ",\"later\":" << t.counts[i].later << "}";
        out << "],\"differences\":[";
        for (std::size_t i = 0; i < t.differences.size(); ++i) {
            const RowDifference& d = t.differences[i];
            // An empty key or source becomes null. A missing copy has a source and no key; a copy
            // that was found altered since the run has both, and its kind is content.
            out << (i ? "," : "") << "{\"kind\":\"" << MismatchName(d.kind) << "\",\"key\":"
                << (d.key.empty() ? "null" : JsonString(d.key)) << ",\"expected\":" << category(d.expected)
                << ",\"found\":" << category(d.found) << ",\"detail\":" << JsonString(d.detail)
                << ",\"source\":" << (d.source.empty() ? "null" : JsonString(d.source))
                << ",\"since\":" << (d.bearing == Bearing::ChangedSince ? "true" : "false") << "}";
        }
        // Writes the elements only, each as a pair of key and category such as ["A12",3]; the
        // brackets around the list are the caller's.
        const auto keyed = [&](const std::vector<KeyedRow>& rows) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                out << (i ? "," : "") << "[" << JsonString(rows[i].key) << "," << category(rows[i].category) << "]";
        };
        out << "],\"added\":[";
        keyed(t.added);
        out << "],\"later\":[";
        keyed(t.later);
        out << "]}";
    }
    out << "],\n\"statementItems\":";
    // Here null says that the check holds no list of chosen items, while [] says that it holds one
    // with nothing in it.
    if (!r.check.statementItems) out << "null";
    else {
        const std::vector<ChosenItem> items = ChosenItems(r);
        out << "[";
        for (std::size_t i = 0; i < items.size(); ++i)
            out << (i ? "," : "") << "{\"key\":" << JsonString(items[i].key) << ",\"from\":" << category(items[i].from)
                << ",\"to\":" << category(items[i].to) << "}";
        out << "]";
    }
    out << ",\n\"rates\":[";
    for (std::size_t i = 0; i < r.check.comparison.rates.size(); ++i) {
        const RateLine& l = r.check.comparison.rates[i];
        // The rates go out as numbers and not as the server's decimal text, so expected and found
        // may print alike although they differ. "differs" is the field to go by.
        out << (i ? ",\n" : "\n") << "{\"category\":" << category(l.category) << ",\"vatCategory\":" << category(l.vatCategory)
            << ",\"before\":" << rate(l.before) << ",\"expected\":" << rate(l.expected) << ",\"found\":" << rate(l.found)
            << ",\"differs\":" << (l.differs ? "true" : "false") << "}";
    }
    out << "],\n\"ebooks\":[";
    for (std::size_t i = 0; i < r.ebooks.size(); ++i) {
        const EbooksLine& e = r.ebooks[i];
        out << (i ? "," : "") << "{\"category\":" << category(e.category) << ",\"regime\":"
            << (e.regime.empty() ? "null" : JsonString(e.regime)) << ",\"vatCategory\":" << category(e.vatCategory)
            << ",\"rate\":" << NumberText(e.rate) << ",\"code\":" << (e.code ? JsonString(*e.code) : "null") << "}";
    }
    out << "],\n\"passedOver\":[";
    for (std::size_t i = 0; i < r.passedOver.size(); ++i) out << (i ? "," : "") << JsonString(r.passedOver[i]);
    out << "],\n\"warnings\":[";
    // The warnings go into the JSON and the terminal summary but not into the page; the notes go
    // into the JSON and the page but not into the summary.
    for (std::size_t i = 0; i < r.warnings.size(); ++i) out << (i ? "," : "") << JsonString(r.warnings[i]);
    out << "],\"notes\":[";
    for (std::size_t i = 0; i < r.check.expected.notes.size(); ++i)
        out << (i ? "," : "") << JsonString(r.check.expected.notes[i]);
    out << "]}\n";
    return out.str();
}

// The run and the verdict come first, then only what needs attention: problems, tables with
// differences or later rows, differing rates and warnings. An empty reportPath leaves out the last
// line, for a check whose report has no path to name.
std::string CheckSummary(const CheckReport& r, const std::string& reportPath) {
    std::ostringstream out;
    for (const std::string& record : r.passedOver) out << "passed over, made on another company: " << record << "\n";
    const RunClaim& run = r.check.run;
    out << "run " << run.number << ": " << run.procedure << ", " << run.time << ", " << run.user << "@" << run.computer
        << "\n";
    switch (r.check.GetVerdict()) {
        case Verdict::Holds: out << "the books hold: every row is where the run puts it\n"; break;
        case Verdict::HoldsBarStatementItems: {
            const std::vector<ChosenItem> items = ChosenItems(r);
            out << "the books hold but for the choice of the items: every other row is where the run puts it, and the "
                << items.size() << (items.size() == 1 ? " item" : " items")
                << " its statement chose, which no server can choose again on the snapshot's rows, each moved from its "
                   "old category to the new one (";
            // Names at most 20 items, while the count before them is the full one; "..." tells
            // that the list was cut.
            for (std::size_t i = 0; i < items.size() && i < 20; ++i)
                out << (i ? ", " : "") << items[i].key << ": " << CategoryText(items[i].from) << " -> "
                    << CategoryText(items[i].to);
            out << (items.size() > 20 ? ", ..." : "") << ")\n";
            break;
        }
        case Verdict::HoldsWithChangesSince:
            out << "the run's effects hold, but rows changed since the snapshot: " << DifferenceCount(r.check)
                << " changes, listed below\n";
            break;
        case Verdict::ShowsRunDone:
            out << "the snapshot shows the run done already: it was taken after the run and proves nothing about it\n";
            break;
        // Differs and Unfit share this wording, as they share the last box on the page.
        default:
            out << "the books differ from what the run must have left: " << DifferenceCount(r.check) << " differences\n";
    }
    for (const std::string& problem : r.check.comparison.problems) out << "  " << problem << "\n";
    for (const TableComparison& t : r.check.comparison.tables) {
        // A table that holds is still named when rows were written since, so that they do not pass
        // unseen.
        if (t.Holds() && t.later.empty()) continue;
        out << "  " << t.table << ": ";
        if (!t.Holds()) {
            out << t.differences.size() << (t.differences.size() == 1 ? " row differs" : " rows differ");
            std::size_t shown = 0;
            for (const RowDifference& d : t.differences) {
                // The test sees the count before this difference and the body sees it after. With
                // seven differences, five are written, the sixth turn writes " ..." and ends the
                // loop, while the number printed before the list remains 7.
                if (shown++ == 5) {
                    out << " ...";
                    break;
                }
                out << (shown == 1 ? " (" : ", ");
                // A missing copy is named by its source row, since its key is empty. Content and
                // column differences print the detail put together during the comparison.
                switch (d.kind) {
                    case Mismatch::Category:
                        out << d.key << ": category " << CategoryText(d.expected) << " expected, " << CategoryText(d.found)
                            << " found";
                        break;
                    case Mismatch::Missing: out << d.key << ": gone"; break;
                    case Mismatch::Content: out << d.key << ": " << d.detail; break;
                    case Mismatch::Column: out << d.key << ": " << d.detail; break;
                    case Mismatch::CopyMissing:
                        out << "no copy of " << d.source << " under category " << CategoryText(d.expected);
                        break;
                }
                if (d.bearing == Bearing::ChangedSince) out << " [changed since the snapshot]";
            }
            if (shown > 0 && shown <= 5) out << ")";
        }
        // The semicolon is needed only when the differences of the same table have been written
        // before it.
        if (!t.later.empty())
            out << (t.Holds() ? "" : "; ") << t.later.size() << (t.later.size() == 1 ? " row" : " rows")
                << " written since, shown apart";
        out << "\n";
    }
    // Prints the decimal texts alone: where a line has no text, "none" appears, and the number
    // kept beside it is not used as a substitute.
    for (const RateLine& line : r.check.comparison.rates)
        if (line.differs)
            out << "  rate of category " << CategoryText(line.category) << ", VAT category "
                << CategoryText(line.vatCategory) << ": " << line.expectedText.value_or("none") << " expected, "
                << line.foundText.value_or("none") << " found\n";
    for (const std::string& w : r.warnings) out << "warning: " << w << "\n";
    if (!reportPath.empty()) out << "report: " << reportPath << "\n";
    return out.str();
}

}  // namespace qor::companion::safety
