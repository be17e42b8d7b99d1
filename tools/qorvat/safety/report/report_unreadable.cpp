// The check's page, JSON and terminal lines for a run's record that cannot
// be read as the run it names: which record, and why it proves nothing.
#include <sstream>

#include "base/report_mark.h"
#include "base/terminal_text.h"
#include "safety/report/check_report.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {

using report::Html;
using report::JsonText;

namespace {

// One constant feeds both the page's style and its verdict box, so the two cannot come to say
// different words.
constexpr const char* kVerdictWord = "Η ΕΓΓΡΑΦΗ ΤΗΣ ΕΚΤΕΛΕΣΗΣ ΔΕΝ ΔΙΑΒΑΖΕΤΑΙ";

// An empty field of the record is shown as a dash, so that the accountant sees that nothing was
// recorded and does not take it for a gap in the page.
std::string Shown(const std::string& text) { return text.empty() ? "—" : text; }

}  // namespace

// Builds the whole page in one stream. Texts from the record go through Html piece by piece as
// they are written, while the run's number and the fixed Greek phrases go in as they are.
std::string UnreadableRecordHtml(const UnreadableRecord& r) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n" << kReportMark << "\n<title>Έλεγχος εκτέλεσης " << r.run
        << ": η εγγραφή δεν διαβάζεται</title>\n<style>" << report::PageStyleOf(r.run, kVerdictWord)
        << "</style>\n</head>\n<body>\n<h1>Έλεγχος των βιβλίων μετά την αλλαγή ΦΠΑ</h1>\n";
    // One warning for each record passed over, ahead of the verdict; an empty list prints nothing.
    for (const std::string& record : r.passedOver)
        out << "<p class=\"warn\">Παραλείφθηκε με εντολή του διαχειριστή, ως εκτέλεση σε άλλη εταιρεία: "
            << Html(record) << "</p>\n";
    out << "<div class=\"verdict differs\">" << kVerdictWord << ": η εγγραφή της εκτέλεσης αρ. " << r.run
        << " στο ημερολόγιο δεν διαβάζεται ως η εκτέλεση που ονομάζει, άρα δεν αποδεικνύει τίποτα για τα βιβλία.</div>\n"
           "<p class=\"next\">Επόμενο βήμα: μην αναιρέσετε με αυτήν την εγγραφή· συγκρίνετε το ημερολόγιο με το "
           "αντίγραφό του και ελέγξτε ποιος το άλλαξε.</p>\n<table class=\"facts\">\n";
    // Escapes the value but not the name, so names must be fixed markup-free words and values must
    // come in raw: a value escaped beforehand would show its entities on the page.
    const auto cell = [&](const char* name, const std::string& value) {
        out << "<tr><th>" << name << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    // The time is tested here instead of through Shown, because a recorded time must also pass
    // through ShownTime. With no user and the computer PC1 the cell ends in "—@PC1".
    cell("Εγγραφή", "εκτέλεση αρ. " + std::to_string(r.run) + ", " + Shown(r.procedure) + ", " +
                        (r.time.empty() ? "—" : report::ShownTime(r.time)) + ", " + Shown(r.user) + "@" +
                        Shown(r.computer));
    cell("Γιατί δεν διαβάζεται", r.reason);
    cell("Βάση της εταιρείας", Shown(r.before.target));
    cell("Στιγμιότυπο", report::ShownTime(r.before.serverTime));
    cell("Έλεγχος από", Shown(r.checkedBy));
    out << "</table>\n<p>Υπογραφή λογιστή: ______________________ &nbsp; Ημερομηνία: ____________</p>\n</body>\n</html>\n";
    return out.str();
}

// The verdict is "differs" with zero differences, since no row was compared. A program that reads
// this must go by the verdict or by recordUnreadable, not by the count.
std::string UnreadableRecordJson(const UnreadableRecord& r) {
    std::ostringstream out;
    out << "{\"verdict\":\"differs\",\"differences\":0,\n\"run\":{\"number\":" << r.run << ",\"time\":" << JsonText(r.time)
        << ",\"user\":" << JsonText(r.user) << ",\"computer\":" << JsonText(r.computer)
        << ",\"procedure\":" << JsonText(r.procedure) << "},\n\"recordUnreadable\":" << JsonText(r.reason)
        << ",\n\"snapshot\":{\"serverTime\":" << JsonText(r.before.serverTime) << ",\"target\":" << JsonText(r.before.target)
        << ",\"serverProduct\":" << JsonText(r.before.serverProduct) << "},\n\"checked\":{\"by\":" << JsonText(r.checkedBy)
        << "},\n\"passedOver\":[";
    // The comma goes before each entry but the first, so no records give [] and two give
    // ["a","b"].
    for (std::size_t i = 0; i < r.passedOver.size(); ++i) out << (i ? "," : "") << JsonText(r.passedOver[i]);
    out << "]}\n";
    return out.str();
}

// The terminal's version of the same facts. The record's own texts pass through TerminalText here,
// not Html, and the last line appears just when a report path was given.
std::string UnreadableRecordSummary(const UnreadableRecord& r, const std::string& reportPath) {
    std::ostringstream out;
    for (const std::string& record : r.passedOver) out << "passed over, made on another company: " << record << "\n";
    out << "run " << r.run << ": " << TerminalText(r.procedure) << ", " << TerminalText(r.time) << ", "
        << TerminalText(r.user) << "@" << TerminalText(r.computer) << "\n"
        << "the record of the run cannot be borne out: " << TerminalText(r.reason) << "\n";
    if (!reportPath.empty()) out << "report: " << reportPath << "\n";
    return out.str();
}

}  // namespace qor::qorvat::safety
