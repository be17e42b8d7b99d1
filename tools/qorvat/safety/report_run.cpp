// The run as its record tells it, the snapshot it is checked against, and
// the items that its statement chose.
#include "safety/report_parts.h"
#include "safety/report_text.h"

namespace qor::companion::safety::report {

// Writes two tables of facts: the run as its record claims it, then the snapshot. Each opens its
// tbody by hand because kTableEnd closes a tbody as well as the table.
void RunSection(std::ostringstream& out, const CheckReport& r) {
    const RunClaim& run = r.check.run;
    out << "<h2>Η εκτέλεση</h2>\n<table>\n<tbody>\n";
    // Escapes both name and value, so callers hand over raw text; escaping it earlier would do it
    // twice.
    const auto row = [&](const std::string& name, const std::string& value) {
        out << "<tr><th>" << Html(name) << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    row("Εκτέλεση", "αρ. " + std::to_string(run.number) + " του ημερολογίου");
    row("Διαδικασία", std::string(ProcedureTitle(run.kind)) + " (" + run.procedure + ")");
    row("Χρήστης", run.user + "@" + run.computer);
    row("Ώρα", ShownTime(run.time));
    row("Πρόγραμμα", run.program + " " + run.version);
    // The journal's word stays in brackets beside the Greek for a committed run; another outcome
    // is shown just as recorded.
    row("Αποτέλεσμα", run.outcome == "committed" ? "οριστικοποιήθηκε (committed)" : run.outcome);
    // The order of the cases matters. A negative code is no category and must be caught before it
    // is looked up or printed as a number. An item run's codes are VAT categories, the others tax
    // categories, where the record's own text comes before the name in the snapshot.
    for (const ClaimedCategory& c : run.categories) {
        std::string value;
        if (c.code < 0) value = "—";  // a regime that the run left alone
        else if (run.kind == RunKind::Items) value = VatCategoryTitle(c.code);
        else if (!c.text.empty()) value = std::to_string(c.code) + " " + c.text;
        else value = TaxCategoryName(r.before, c.code);
        row(RoleTitle(c.role), value);
    }
    for (const ClaimedRegime& regime : run.regimes) {
        std::string rates;
        // A rate that is not above zero keeps its place as a dash, so that the others stay in
        // position: 24, 0 and 13 give three entries with the dash in the middle.
        for (std::size_t i = 0; i < regime.rates.size(); ++i)
            rates += (i ? ", " : "") + (regime.rates[i] > 0 ? NumberText(regime.rates[i]) + " %" : std::string("—"));
        row(std::string("Νέοι συντελεστές, ") + RegimeTitle(regime.name) + " καθεστώς",
            rates + (regime.ran ? "" : " (δεν εκτελέστηκε)"));
    }
    if (run.kind == RunKind::Items) row("Επιλεγμένα είδη", run.keys);
    row("Εντολές", Counted(static_cast<std::int64_t>(run.statements.size()), "εντολή", "εντολές"));
    out << kTableEnd << "<h2>Το στιγμιότυπο πριν την εκτέλεση</h2>\n<table>\n<tbody>\n";
    row("Ώρα του διακομιστή", ShownTime(r.before.serverTime));
    row("Βάση", r.before.target + " (" + r.before.serverProduct + ")");
    out << kTableEnd;
}

// Pairs each chosen item with its category in the snapshot and in the books as found. Without
// statementItems the list is empty; an item missing from one state, or whose table is missing
// there, keeps that side empty and is still listed.
std::vector<ChosenItem> ChosenItems(const CheckReport& r) {
    std::vector<ChosenItem> items;
    if (!r.check.statementItems) return items;
    const TableRows* was = r.before.Table(kItemTable.name);
    const TableRows* is = r.check.found.Table(kItemTable.name);
    for (const Key& key : *r.check.statementItems) {
        ChosenItem item{key, std::nullopt, std::nullopt};
        if (was && was->rows.Has(key)) item.from = was->rows.At(key);
        if (is && is->rows.Has(key)) item.to = is->rows.At(key);
        items.push_back(item);
    }
    return items;
}

// The items listed for the accountant, who alone can say that the statement
// chose them: no server can run it again on the snapshot's rows.
void ChosenItemsSection(std::ostringstream& out, const CheckReport& r) {
    // No set means that no statement chose items, and the section is left out. A set that is empty
    // still prints the section, with a count of zero and no rows.
    if (!r.check.statementItems) return;
    out << "<h2>Είδη που επέλεξε η εντολή της εκτέλεσης</h2>\n<p class=\"lead\">Εντολή: <code>" << Html(r.check.run.keys)
        << "</code>. Δεν μπορεί να εκτελεστεί ξανά στις γραμμές του στιγμιότυπου· ως επιλεγμένα λογίζονται τα είδη "
           "που πέρασαν από την παλιά κατηγορία ΦΠΑ στη νέα. Βεβαιωθείτε ότι είναι αυτά που έπρεπε ("
        << Counted(static_cast<std::int64_t>(r.check.statementItems->size()), "είδος", "είδη") << ").</p>\n"
        << TableStart({"Κλειδί είδους", "Κατηγορία ΦΠΑ στο στιγμιότυπο", "Κατηγορία ΦΠΑ τώρα"});
    for (const ChosenItem& item : ChosenItems(r))
        out << "<tr><td class=\"key\">" << Html(item.key) << "</td><td>" << Html(VatCategoryTitle(item.from)) << "</td><td>"
            << Html(VatCategoryTitle(item.to)) << "</td></tr>\n";
    out << kTableEnd;
}

}  // namespace qor::companion::safety::report
