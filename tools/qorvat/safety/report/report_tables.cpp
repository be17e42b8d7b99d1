// The rows of each table that carries a category: how many the run must
// have left in each category against how many there are, and each row that
// differs by its key. The tables that differ come first.
#include <algorithm>

#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety::report {
namespace {

// Turns each table's comparison into a block of HTML: a heading with the result, the counts per
// category, the columns left unchecked, the rows that differ, and the keys of added and later
// rows. TablesSection orders the comparisons and hands them one by one to TableSection, which
// calls the two table writers. They all append to one stream, so the order of calls is the order
// on the page. CausesText returns its HTML instead, to be placed inside a cell.
const char* CheckMark(bool differs) {
    return differs ? "<span class=\"mark\">ΔΙΑΦΟΡΑ</span>" : "<span class=\"ok\">συμφωνεί</span>";
}

void CountsTable(std::ostringstream& out, const CheckReport& r, const TableComparison& t) {
    out << TableStart({"Κατηγορία", "Αναμένεται", "Βρέθηκε", "Μεταγενέστερες", "Έλεγχος"});
    for (const CategoryCount& c : t.counts) {
        // Later rows are shown but take no part in this test: 10 expected, 10 found and 3 later
        // agrees. Equal counts do not prove equal rows, since two rows may have swapped
        // categories; the heading therefore goes by Holds and the differences are listed by key.
        const bool differs = c.expected != c.found;
        out << "<tr" << (differs ? " class=\"diff\"" : "") << "><td>" << Html(CategoryName(r.before, t.table, c.category))
            << "</td><td class=\"n\">" << c.expected << "</td><td class=\"n\">" << c.found << "</td><td class=\"n\">"
            << c.later << "</td><td>" << CheckMark(differs) << "</td></tr>\n";
    }
    out << kTableEnd;
}

void DifferencesTable(std::ostringstream& out, const CheckReport& r, const TableComparison& t) {
    out << TableStart({"Κλειδί", "Αναμένεται", "Βρέθηκε", "Τι διαφέρει", "Έλεγχος"});
    for (const RowDifference& d : t.differences) {
        const std::string what = WhatDiffers(t, d);
        // A row that is not there has no category to show. Without this test its empty category
        // would read "χωρίς κατηγορία", as if the row existed without one.
        const bool gone = d.kind == Mismatch::Missing || d.kind == Mismatch::CopyMissing;
        // The description is plain text and is escaped here, but CausesText already returns HTML
        // and must not be escaped again.
        out << "<tr class=\"diff\"><td class=\"key\">" << Html(d.key.empty() ? "—" : RowName(r, t.table, d.key)) << "</td><td>"
            << Html(CategoryName(r.before, t.table, d.expected)) << "</td><td>"
            << Html(gone ? std::string("—") : CategoryName(r.before, t.table, d.found)) << "</td><td>" << Html(what)
            << CausesText(r, t.table, d) << "</td><td>" << CheckMark(true) << "</td></tr>\n";
    }
    out << kTableEnd;
}

void TableSection(std::ostringstream& out, const CheckReport& r, const TableComparison& t) {
    out << "<h3>" << Html(TableTitle(t.table)) << " (" << Html(ColumnTitle(t.categoryColumn)) << " ανά "
        << Html(ColumnTitle(t.keyColumn)) << "): ";
    if (t.Holds()) out << "<span class=\"ok\">συμφωνεί</span>";
    else
        out << "<span class=\"mark\">ΔΙΑΦΟΡΑ σε "
            << Counted(static_cast<std::int64_t>(t.differences.size()), "εγγραφή", "εγγραφές") << "</span>";
    out << "</h3>\n";
    CountsTable(out, r, t);
    // The page names items by code and name where they are first listed.
    if (t.table == kItemTable.name && (!t.differences.empty() || !t.later.empty()) && ChosenItems(r).empty())
        ItemNamesNote(out, r);
    if (!t.leftOut.empty())
        out << "<p>Στήλες εκτός ελέγχου κατά τη ρύθμιση (τις αλλάζουν triggers της εγκατάστασης): "
            << Html(NameList(t.leftOut)) << "</p>\n";
    if (!t.notCovered.empty()) out << "<p>Στήλες που δεν ελέγχονται: " << Html(NotCoveredList(t.notCovered)) << "</p>\n";
    if (!t.differences.empty()) DifferencesTable(out, r, t);
    if (!t.added.empty()) {
        // Added rows are listed by bare key, whereas later rows below go through RowName and carry
        // their category.
        out << "<p class=\"lead\">Εγγραφές που πρόσθεσε η εκτέλεση (" << t.added.size() << "):</p>\n<p class=\"keys\">";
        for (std::size_t i = 0; i < t.added.size(); ++i) out << (i ? ", " : "") << Html(t.added[i].key);
        out << "</p>\n";
    }
    if (!t.later.empty()) {
        out << "<p class=\"later lead\">Μεταγενέστερες εγγραφές, που γράφτηκαν μετά την εκτέλεση (δεν είναι σφάλμα), "
               "με την κατηγορία τους ("
            << t.later.size() << "):</p>\n<p class=\"keys\">";
        for (std::size_t i = 0; i < t.later.size(); ++i)
            out << (i ? ", " : "") << Html(RowName(r, t.table, t.later[i].key)) << " (" << Html(CategoryName(r.before, t.table, t.later[i].category))
                << ")";
        out << "</p>\n";
    }
}

}  // namespace

// Each cause is escaped before joining, as the span around them is markup. With no cause the
// result is empty, so the caller can append it without a test.
std::string CausesText(const CheckReport& r, const std::string& table, const RowDifference& d) {
    std::string text;
    for (const std::string& cause : PossibleCauses(r, table, d)) text += (text.empty() ? "" : "· ") + Html(cause);
    if (text.empty()) return "";
    return " <span class=\"warn\">(πιθανή αιτία, μεταγενέστερη εκτέλεση: " + text + ")</span>";
}

void TablesSection(std::ostringstream& out, const CheckReport& r) {
    out << "<h2>Εγγραφές ανά πίνακα: αναμενόμενες και όσες βρέθηκαν</h2>\n"
           "<p class=\"lead\">Αναμένεται: οι εγγραφές του στιγμιότυπου και τα αντίγραφα της εκτέλεσης, με την "
           "κατηγορία που πρέπει να έχουν τώρα. Μεταγενέστερες: εγγραφές με κλειδί που δεν υπήρχε στο "
           "στιγμιότυπο.</p>\n";
    // Pointers are reordered, so the comparisons themselves are neither copied nor moved.
    std::vector<const TableComparison*> tables;
    for (const TableComparison& t : r.check.comparison.tables) tables.push_back(&t);
    // Stable, so each group keeps the comparison's order: with A and C holding, B and D differing,
    // the page shows B, D, A, C.
    std::stable_partition(tables.begin(), tables.end(), [](const TableComparison* t) { return !t->Holds(); });
    for (const TableComparison* t : tables) TableSection(out, r, *t);
}

}  // namespace qor::qorvat::safety::report
