// The run as its record tells it, the snapshot it is checked against, and
// the items that its statement chose.
#include "safety/report/report_parts.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety::report {

// Appends to the page's stream the run's record and the snapshot's details as two-column tables,
// and the items of the run as a list. ChosenItems pairs each item's key with its category in the
// snapshot and as found, and ChosenItemsSection prints those pairs beside codes and names looked
// up in r.items. The code and name of an item are therefore of the time of the check, while the
// first of its two categories is the snapshot's.
void RunSection(std::ostringstream& out, const CheckReport& r) {
    const RunClaim& run = r.check.run;
    out << "<h2>Η εκτέλεση</h2>\n<table>\n<tbody>\n";
    // Escapes both name and value, so callers pass plain text; text already passed through Html
    // would show its entities on the page.
    const auto row = [&](const std::string& name, const std::string& value) {
        out << "<tr><th>" << Html(name) << "</th><td>" << Html(value) << "</td></tr>\n";
    };
    row("Εκτέλεση", "αρ. " + std::to_string(run.number) + " του ημερολογίου");
    row("Διαδικασία", ProcedureTitle(run.kind));
    row("Χρήστης", run.user + "@" + run.computer);
    row("Ώρα", ShownTime(run.time));
    row("Πρόγραμμα", run.program + " " + run.version);
    row("Αποτέλεσμα", OutcomeTitle(run.outcome));
    // An Items run claims VAT categories, the other kinds tax categories, so the code is named
    // from a different list. Text in the claim itself wins over the snapshot's name: code 3 with
    // text "X" shows "3 X" for either.
    for (const ClaimedCategory& c : run.categories) {
        std::string value;
        if (c.code < 0) value = "—";  // a regime that the run left alone
        else if (run.kind == RunKind::Items)
            value = c.text.empty() ? VatCategoryTitle(r.before, c.code) : std::to_string(c.code) + " " + c.text;
        else if (!c.text.empty()) value = std::to_string(c.code) + " " + c.text;
        else value = TaxCategoryName(r.before, c.code);
        row(RoleTitle(c.role), value);
    }
    for (const ClaimedRegime& regime : run.regimes) {
        std::string rates;
        // A rate of zero or below becomes a dash but keeps its place, so three rates with a zero
        // in the middle still show three entries.
        for (std::size_t i = 0; i < regime.rates.size(); ++i)
            rates += (i ? ", " : "") + (regime.rates[i] > 0 ? Rate(regime.rates[i]) : std::string("—"));
        row(std::string("Νέοι συντελεστές, ") + RegimeTitle(regime.name) + " καθεστώς",
            rates + (regime.ran ? "" : " (δεν εκτελέστηκε)"));
    }
    if (run.kind == RunKind::Items) row("Επιλεγμένα είδη", run.keys);
    row("Εντολές", Counted(static_cast<std::int64_t>(run.statements.size()), "εντολή", "εντολές"));
    // Closes the run's table before opening the snapshot's; the row helper goes on writing to the
    // same stream, now into the second table.
    out << kTableEnd << "<h2>Το στιγμιότυπο πριν την εκτέλεση</h2>\n<table>\n<tbody>\n";
    row("Ώρα του διακομιστή", ShownTime(r.before.serverTime));
    row("Βάση", r.before.target);
    row("Διακομιστής", ServerTitle(r.before));
    out << kTableEnd;
}

// An item keeps its line even when a table or its row is absent: that side stays nullopt, which
// the page shows as "χωρίς κατηγορία".
std::vector<ChosenItem> ChosenItems(const CheckReport& r) {
    std::vector<ChosenItem> items;
    const TableRows* was = r.before.Table(kItemTable.name);
    const TableRows* is = r.check.found.Table(kItemTable.name);
    for (const Key& key : ItemsOfTheRun(r.before, r.check)) {
        ChosenItem item{key, std::nullopt, std::nullopt};
        // Table may give null and At needs a key that is there, so both are tested first.
        if (was && was->rows.Has(key)) item.from = was->rows.At(key);
        if (is && is->rows.Has(key)) item.to = is->rows.At(key);
        items.push_back(item);
    }
    return items;
}

// Returns plain text, which the caller must escape.
std::string RowName(const CheckReport& r, const std::string& table, const Key& key) {
    return table == kItemTable.name ? ItemLabel(r.items, key) : key;
}

// Where the codes and names come from: the snapshot keeps neither, so an
// item renamed since shows its name of today, and one deleted its key alone.
void ItemNamesNote(std::ostringstream& out, const CheckReport& r) {
    // A non-empty notRead is itself the reason the names could not be read, and is printed in the
    // warning.
    if (!r.items.notRead.empty())
        out << "<p class=\"warn\">Οι κωδικοί και οι περιγραφές των ειδών δεν διαβάστηκαν ("
            << Html(r.items.notRead) << "): τα είδη φαίνονται μόνο με το κλειδί τους.</p>\n";
    else
        out << "<p class=\"lead\">Κωδικός και περιγραφή κάθε είδους όπως τα έχουν τα βιβλία τώρα, κατά τον έλεγχο ("
            << Html(ShownTime(r.check.found.serverTime))
            << "), όχι κατά την εκτέλεση· είδος που δεν υπάρχει πια φαίνεται μόνο με το κλειδί του.</p>\n";
}

// The items listed for the accountant. Those a statement chose only the
// accountant can vouch for: no server can run it again on the snapshot's rows.
void ChosenItemsSection(std::ostringstream& out, const CheckReport& r) {
    const std::vector<ChosenItem> items = ChosenItems(r);
    // Items chosen by a statement get their section even when the list is empty, with a count of
    // 0, because the accountant must still see the statement. Other runs without items leave here,
    // before the note and the table.
    if (r.check.statementItems)
        out << "<h2>Είδη που επέλεξε η εντολή της εκτέλεσης</h2>\n<p class=\"lead\">Εντολή: <code>" << Html(r.check.run.keys)
            << "</code>. Δεν μπορεί να εκτελεστεί ξανά στις γραμμές του στιγμιότυπου· ως επιλεγμένα λογίζονται τα είδη "
               "που πέρασαν από την παλιά κατηγορία ΦΠΑ στη νέα. Βεβαιωθείτε ότι είναι αυτά που έπρεπε ("
            << Counted(static_cast<std::int64_t>(items.size()), "είδος", "είδη") << ").</p>\n";
    else if (!items.empty())
        out << "<h2>Είδη της εκτέλεσης</h2>\n<p class=\"lead\">Τα είδη που όρισε η εκτέλεση, με τα μέλη των ομάδων τους ("
            << Counted(static_cast<std::int64_t>(items.size()), "είδος", "είδη") << ").</p>\n";
    else
        return;
    ItemNamesNote(out, r);
    out << TableStart({"Κλειδί είδους", "Κωδικός", "Περιγραφή", "Κατηγορία ΦΠΑ στο στιγμιότυπο", "Κατηγορία ΦΠΑ τώρα"});
    for (const ChosenItem& item : items) {
        const auto named = r.items.found.find(item.key);
        const bool known = named != r.items.found.end();
        // Code and name both go through this, so an item not found in r.items, or one with an
        // empty name, shows a dash and not a blank cell.
        const auto cell = [](const std::string& text) { return Html(text.empty() ? std::string("—") : text); };
        out << "<tr><td class=\"key\">" << Html(item.key) << "</td><td>" << cell(known ? named->second.code : "")
            << "</td><td>" << cell(known ? named->second.name : "") << "</td><td>" << Html(VatCategoryTitle(r.before, item.from))
            << "</td><td>" << Html(VatCategoryTitle(r.before, item.to)) << "</td></tr>\n";
    }
    out << kTableEnd;
}

}  // namespace qor::qorvat::safety::report
