// The check's facts for machines: the same as the page, as JSON.
#include "safety/report/check_report.h"
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {

using report::ChosenItem;
using report::ChosenItems;
using report::DifferenceCount;
using report::MismatchName;
using report::JsonText;

// Appends the whole document to one stream in a single pass, with no tree in between. The literal
// that opens a section first closes the one before it, as in "],\n\"rates\":[", so adding, moving
// or dropping a section means mending the brackets on both sides. Each loop writes its comma
// before an entry and none before the first, which leaves no trailing comma and turns an empty
// list into [].
std::string CheckReportJson(const CheckReport& r) {
    // No category becomes null, not 0 or -1, so a reader can tell a missing category from a real
    // code: 3 is written as 3, an unset one as null.
    const auto category = [](const Category& c) { return c ? std::to_string(*c) : std::string("null"); };
    // An unset rate is null too. A rate of zero is a value and goes out as a number.
    const auto rate = [](const std::optional<double>& v) { return v ? NumberText(*v) : std::string("null"); };
    const RunClaim& run = r.check.run;
    std::ostringstream out;
    // The verdict's name is set between hand-written quotes and does not pass through JsonText, so
    // VerdictName must give words that need no escaping.
    out << "{\"verdict\":\"" << report::VerdictName(r.check.GetVerdict()) << "\""
        << ",\"differences\":" << DifferenceCount(r) << ",\n\"run\":{\"number\":" << run.number
        << ",\"time\":" << JsonText(run.time) << ",\"user\":" << JsonText(run.user)
        << ",\"computer\":" << JsonText(run.computer) << ",\"program\":" << JsonText(run.program)
        << ",\"procedure\":" << JsonText(run.procedure) << ",\"outcome\":" << JsonText(run.outcome)
        << ",\"categories\":[";
    for (std::size_t i = 0; i < run.categories.size(); ++i)
        out << (i ? "," : "") << "{\"role\":" << JsonText(run.categories[i].role)
            << ",\"code\":" << run.categories[i].code << ",\"text\":" << JsonText(run.categories[i].text) << "}";
    out << "],\"regimes\":[";
    // Every claimed regime is listed, also one that did not run, so a reader has to look at "ran"
    // before taking its categories as written. The three rates keep their index order, 0 to 2.
    for (std::size_t i = 0; i < run.regimes.size(); ++i) {
        const ClaimedRegime& g = run.regimes[i];
        out << (i ? "," : "") << "{\"regime\":" << JsonText(g.name) << ",\"inUse\":" << g.inUse
            << ",\"oldRatesTo\":" << g.oldRatesTo << ",\"rates\":[" << NumberText(g.rates[0]) << ","
            << NumberText(g.rates[1]) << "," << NumberText(g.rates[2]) << "],\"ran\":" << (g.ran ? "true" : "false")
            << "}";
    }
    // An empty server becomes null, while the other texts of the snapshot and of the check go out
    // as they are, even when empty.
    out << "]},\n\"snapshot\":{\"serverTime\":" << JsonText(r.before.serverTime)
        << ",\"target\":" << JsonText(r.before.target) << ",\"serverProduct\":" << JsonText(r.before.serverProduct)
        << ",\"server\":" << (r.before.server.empty() ? std::string("null") : JsonText(r.before.server)) << "},\n\"checked\":{\"serverTime\":" << JsonText(r.check.found.serverTime)
        << ",\"by\":" << JsonText(r.checkedBy) << ",\"target\":" << JsonText(r.check.found.target)
        << ",\"serverProduct\":" << JsonText(r.check.found.serverProduct) << "},\n\"problems\":[";
    for (std::size_t i = 0; i < r.check.comparison.problems.size(); ++i)
        out << (i ? "," : "") << JsonText(r.check.comparison.problems[i]);
    out << "],\n\"tables\":[";
    // The outer index is ti because the loops inside count with i. Tables that hold are written as
    // well, with empty difference lists, where the terminal's summary skips them.
    for (std::size_t ti = 0; ti < r.check.comparison.tables.size(); ++ti) {
        const TableComparison& t = r.check.comparison.tables[ti];
        out << (ti ? ",\n" : "\n") << "{\"table\":" << JsonText(t.table) << ",\"keyColumn\":" << JsonText(t.keyColumn)
            << ",\"categoryColumn\":" << JsonText(t.categoryColumn) << ",\"holds\":" << (t.Holds() ? "true" : "false")
            << ",\"leftOut\":[";
        for (std::size_t i = 0; i < t.leftOut.size(); ++i) out << (i ? "," : "") << JsonText(t.leftOut[i]);
        out << "],\"notCovered\":[";
        for (std::size_t i = 0; i < t.notCovered.size(); ++i) out << (i ? "," : "") << JsonText(t.notCovered[i]);
        out << "],\"counts\":[";
        // One entry for each counted category, with the later rows as a figure of their own beside
        // expected and found.
        for (std::size_t i = 0; i < t.counts.size(); ++i)
            out << (i ? "," : "") << "{\"category\":" << category(t.counts[i].category)
                << ",\"expected\":" << t.counts[i].expected << ",\"found\":" << t.counts[i].found
                << ",\"later\":" << t.counts[i].later << "}";
        out << "],\"differences\":[";
        for (std::size_t i = 0; i < t.differences.size(); ++i) {
            const RowDifference& d = t.differences[i];
            // The kind is quoted by hand like the verdict, so MismatchName must stay plain words.
            // An empty key or source becomes null, so a reader need not treat "" as a key.
            out << (i ? "," : "") << "{\"kind\":\"" << MismatchName(d.kind) << "\",\"key\":"
                << (d.key.empty() ? "null" : JsonText(d.key)) << ",\"expected\":" << category(d.expected)
                << ",\"found\":" << category(d.found) << ",\"detail\":" << JsonText(d.detail)
                << ",\"source\":" << (d.source.empty() ? "null" : JsonText(d.source))
                << ",\"since\":" << (d.bearing == Bearing::ChangedSince ? "true" : "false") << ",\"possibleCauses\":[";
            // Worked out anew for each difference, from the table's name and the row's own
            // categories. With no cause to offer, the list is [].
            const std::vector<std::string> causes = PossibleCauses(r, t.table, d);
            for (std::size_t c = 0; c < causes.size(); ++c) out << (c ? "," : "") << JsonText(causes[c]);
            out << "]}";
        }
        // Writes the inside of a list of pairs, and the caller writes the brackets around it. Keys
        // "12" in category 3 and "15" in none give ["12",3],["15",null]. Added and later rows
        // share it, so the two lists keep one shape.
        const auto keyed = [&](const std::vector<KeyedRow>& rows) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                out << (i ? "," : "") << "[" << JsonText(rows[i].key) << "," << category(rows[i].category) << "]";
        };
        out << "],\"added\":[";
        keyed(t.added);
        out << "],\"later\":[";
        keyed(t.later);
        out << "]}";
    }
    out << "],\n\"statementItems\":";
    // null says the check holds no set of items chosen by a statement, and [] says it holds one
    // that came out empty. The two must stay apart.
    if (!r.check.statementItems) out << "null";
    else {
        const std::vector<ChosenItem> items = ChosenItems(r);
        out << "[";
        for (std::size_t i = 0; i < items.size(); ++i)
            out << (i ? "," : "") << "{\"key\":" << JsonText(items[i].key) << ",\"from\":" << category(items[i].from)
                << ",\"to\":" << category(items[i].to) << "}";
        out << "]";
    }
    out << ",\n\"rates\":[";
    // Each rate line is written, differing or not. The before, expected and found rates turn null
    // one by one, so a rate that is gone now still shows what it was.
    for (std::size_t i = 0; i < r.check.comparison.rates.size(); ++i) {
        const RateLine& l = r.check.comparison.rates[i];
        out << (i ? ",\n" : "\n") << "{\"category\":" << category(l.category) << ",\"vatCategory\":" << category(l.vatCategory)
            << ",\"before\":" << rate(l.before) << ",\"expected\":" << rate(l.expected) << ",\"found\":" << rate(l.found)
            << ",\"differs\":" << (l.differs ? "true" : "false") << "}";
    }
    out << "],\n\"ebooks\":[";
    // The rate here needs no null, since EbooksLinesOf passes over a rate that was not found. The
    // regime is null when it could not be told, and the code is null when the table of codes gave
    // no answer.
    for (std::size_t i = 0; i < r.ebooks.size(); ++i) {
        const EbooksLine& e = r.ebooks[i];
        out << (i ? "," : "") << "{\"category\":" << category(e.category) << ",\"regime\":"
            << (e.regime.empty() ? "null" : JsonText(e.regime)) << ",\"vatCategory\":" << category(e.vatCategory)
            << ",\"rate\":" << NumberText(e.rate) << ",\"code\":" << (e.code ? JsonText(*e.code) : "null") << "}";
    }
    // The items the report names, by the code and name the books give them
    // now; null for an item no longer there, or when they were not read.
    out << "],\n\"items\":[";
    // A range-based loop over the keys has no index, so this counter decides the comma. The old
    // value is tested: 0 for the first item, which gets none.
    std::size_t listed = 0;
    for (const Key& key : ItemsTheReportLists(r.before, r.check)) {
        // The iterator may be read only when the key was found. The known flag guards both reads
        // below, because a conditional expression evaluates just the branch it takes.
        const auto named = r.items.found.find(key);
        const bool known = named != r.items.found.end();
        out << (listed++ ? "," : "") << "{\"key\":" << JsonText(key)
            << ",\"code\":" << (known ? JsonText(named->second.code) : "null")
            << ",\"name\":" << (known ? JsonText(named->second.name) : "null") << "}";
    }
    // Either null or the reason the names could not be read. With it a reader can tell an item
    // gone from the books from one whose name was not fetched, since both have null names above.
    out << "],\"itemNamesNotRead\":" << (r.items.notRead.empty() ? "null" : JsonText(r.items.notRead));
    out << ",\n\"passedOver\":[";
    for (std::size_t i = 0; i < r.passedOver.size(); ++i) out << (i ? "," : "") << JsonText(r.passedOver[i]);
    out << "],\n\"warnings\":[";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) out << (i ? "," : "") << JsonText(r.warnings[i]);
    out << "],\"notes\":[";
    for (std::size_t i = 0; i < r.check.expected.notes.size(); ++i)
        out << (i ? "," : "") << JsonText(r.check.expected.notes[i]);
    out << "]}\n";
    return out.str();
}

}  // namespace qor::qorvat::safety
