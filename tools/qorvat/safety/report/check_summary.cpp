// The check's verdict and the tables that differ, in the few lines the
// terminal shows.
#include "base/terminal_text.h"
#include "safety/report/check_report.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {

using report::ChosenItem;
using report::ChosenItems;
using report::RowName;
using report::CategoryName;
using report::DifferenceCount;
using report::TaxCategoryName;
using report::VatCategoryTitle;

// Returns the text and prints nothing itself. The lines run from the verdict through the run and
// its differences to the warnings and the report's path, and parts with nothing to say leave no
// line.
std::string CheckSummary(const CheckReport& r, const std::string& reportPath) {
    // A category by the name the page gives it, from the host's list in the
    // snapshot: a bare code lets a swap of two categories slip by. The names
    // and the keys come from the books, so they reach the terminal escaped.
    const auto named = [&](const std::string& table, const Category& category) {
        // Naming and escaping are joined here, so that a category can't be printed below with one
        // and without the other.
        return TerminalText(CategoryName(r.before, table, category));
    };
    // The verdict comes first, where a glance at the terminal meets it.
    std::ostringstream out;
    // Kept in a variable because it is needed twice: for the sentence below, and to decide whether
    // the columns not covered still need a line of their own.
    const Verdict verdict = r.check.GetVerdict();
    const std::vector<std::string> notCovered = r.check.NotCovered();
    switch (verdict) {
        case Verdict::Holds: out << "the books hold: every row is where the run puts it\n"; break;
        case Verdict::HoldsOnCoveredColumns:
            out << "the books hold on every column covered; not checked: "
                << TerminalText(report::NameList(notCovered)) << "\n";
            break;
        // The braces give the list a scope of its own; without them the later case labels would
        // jump past its initialisation, which C++ refuses to compile.
        case Verdict::HoldsBarStatementItems: {
            const std::vector<ChosenItem> items = ChosenItems(r);
            out << "the books hold but for the choice of the items: every other row is where the run puts it, and the "
                << items.size() << (items.size() == 1 ? " item" : " items")
                << " its statement chose, which no server can choose again on the snapshot's rows, each moved from its "
                   "old category to the new one (";
            // At most 20 items are spelled out. With 23, the sentence gives 23 as the count, names
            // the first 20 and ends in ", ...", while the JSON lists them all.
            for (std::size_t i = 0; i < items.size() && i < 20; ++i)
                out << (i ? ", " : "") << TerminalText(ItemLabel(r.items, items[i].key)) << ": " << named(kItemTable.name, items[i].from)
                    << " -> " << named(kItemTable.name, items[i].to);
            out << (items.size() > 20 ? ", ..." : "") << ")\n";
            break;
        }
        case Verdict::HoldsWithChangesSince:
            out << "the run's effects hold, but rows changed since the snapshot: " << DifferenceCount(r)
                << (DifferenceCount(r) == 1 ? " change" : " changes") << ", listed below\n";
            break;
        case Verdict::ShowsRunDone:
            out << "the snapshot shows the run done already: it was taken after the run and proves nothing about it\n";
            break;
        default:
            // Unfit has no case above, so it is told here in the same words as a plain difference,
            // with the same count.
            out << "the books differ from what the run must have left: " << DifferenceCount(r)
                << (DifferenceCount(r) == 1 ? " difference\n" : " differences\n");
    }
    // Where 7, 8, 9 or a difference wins over the columns not covered, they are named still.
    if (verdict != Verdict::HoldsOnCoveredColumns && verdict != Verdict::Unfit && !notCovered.empty())
        out << "not checked, no digest covers them: " << TerminalText(report::NameList(notCovered)) << "\n";
    for (const std::string& record : r.passedOver) out << "passed over, made on another company: " << record << "\n";
    const RunClaim& run = r.check.run;
    out << "run " << run.number << ": " << run.procedure << ", " << run.time << ", " << run.user << "@" << run.computer
        << "\n";
    for (const std::string& problem : r.check.comparison.problems) out << "  " << problem << "\n";
    for (const TableComparison& t : r.check.comparison.tables) {
        // A table that holds is still printed when rows were written to it later. Only one with
        // neither differences nor later rows is skipped.
        if (t.Holds() && t.later.empty()) continue;
        out << "  " << t.table << ": ";
        if (!t.Holds()) {
            out << t.differences.size() << (t.differences.size() == 1 ? " row differs" : " rows differ");
            std::size_t shown = 0;
            for (const RowDifference& d : t.differences) {
                // The old value is compared, so five rows are named and the sixth ends the list.
                // With 7 differences the line still opens with "7 rows differ", then names 5.
                if (shown++ == 5) {
                    out << " ...";
                    break;
                }
                // The counter has already moved on, so 1 here means the first row, which opens the
                // parenthesis.
                out << (shown == 1 ? " (" : ", ");
                const std::string key = TerminalText(RowName(r, t.table, d.key));
                // A missing copy is named by the row it should have been made from, so the key's
                // name goes unused there. Content and column differences rely on the detail text
                // alone.
                switch (d.kind) {
                    case Mismatch::Category:
                        out << key << ": category " << named(t.table, d.expected) << " expected, "
                            << named(t.table, d.found) << " found";
                        break;
                    case Mismatch::Missing: out << key << ": gone"; break;
                    case Mismatch::Content:
                    case Mismatch::Column: out << key << ": " << TerminalText(d.detail); break;
                    case Mismatch::CopyMissing:
                        out << "no copy of " << TerminalText(d.source) << " under category " << named(t.table, d.expected);
                        break;
                }
                // The marks follow the row's own text and come before the next comma, so each
                // belongs to the row just named.
                if (d.bearing == Bearing::ChangedSince) out << " [changed since the snapshot]";
                for (const std::string& cause : PossibleCauses(r, t.table, d)) out << " [possible cause: " << TerminalText(cause) << "]";
            }
            if (shown > 0 && shown <= 5) out << ")";
        }
        // The semicolon is needed only after a list of differences. A table that holds, with 3
        // later rows, reads "3 rows written since, shown apart" right after its name.
        if (!t.later.empty())
            out << (t.Holds() ? "" : "; ") << t.later.size() << (t.later.size() == 1 ? " row" : " rows")
                << " written since, shown apart";
        out << "\n";
    }
    // Rates print from their texts, not their numbers, and a side without a text reads "none".
    for (const RateLine& line : r.check.comparison.rates)
        if (line.differs)
            out << "  rate of category " << TerminalText(TaxCategoryName(r.before, line.category)) << ", VAT category "
                << TerminalText(VatCategoryTitle(r.before, line.vatCategory)) << ": " << line.expectedText.value_or("none") << " expected, "
                << line.foundText.value_or("none") << " found\n";
    if (!r.items.notRead.empty()) out << "the items' codes and names were not read: " << TerminalText(r.items.notRead) << "\n";
    for (const std::string& w : r.warnings) out << "warning: " << w << "\n";
    // An empty path means there is no report file to point to, and the line is left out.
    if (!reportPath.empty()) out << "report: " << reportPath << "\n";
    return out.str();
}

}  // namespace qor::qorvat::safety
