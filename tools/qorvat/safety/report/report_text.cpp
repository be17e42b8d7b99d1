/*
 * Turns the check's codes, column names, times and numbers into the page's Greek wording, and
 * gives fixed English words for verdicts and mismatches. The title functions return plain text,
 * and Html or JsonText must be applied once when it is written out. WhatDiffers builds a row's
 * description from MismatchTitle, ColumnTitle and DetailWithTitles, while CategoryName picks the
 * catalogue by table. DifferenceCount adds up the whole comparison and relies on
 * RateCountedByItsRow to avoid counting one fault twice. Nothing here changes the report it is
 * given.
 */
#include "safety/report/report_text.h"

#include <map>
#include <utility>

#include "journal/password_scrub.h"
#include "journal/record_format.h"

namespace qor::qorvat::safety::report {

// Passwords are scrubbed before escaping, because escaping first could change the very characters
// the scrub looks for. Other bytes pass unchanged, so Greek text in UTF-8 stays whole. Apply it
// once: a second pass would turn "&lt;" into "&amp;lt;".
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

std::string JsonText(std::string_view text) { return journal::JsonString(journal::ScrubPasswords(text)); }

// Headers go in unescaped, so they must be fixed texts without markup characters. The table is
// left open for the caller's rows and kTableEnd.
std::string TableStart(std::initializer_list<const char*> headers) {
    std::string out = "<table>\n<thead><tr>";
    for (const char* header : headers) out += std::string("<th>") + header + "</th>";
    return out + "</tr></thead>\n<tbody>\n";
}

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
    // The lookup is case-sensitive, and an unlisted table gets an empty title, not its own name.
    const auto found = titles.find(table);
    return found == titles.end() ? "" : found->second;
}

std::string OutcomeTitle(const std::string& outcome) {
    static const std::map<std::string, const char*> titles{
        {"committed", "οριστικοποιήθηκε"}, {"rolled back", "αναιρέθηκε πριν οριστικοποιηθεί"},
        {"refused", "απορρίφθηκε"},        {"interrupted", "διακόπηκε"},
        {"failed", "απέτυχε"},             {"planned", "σχέδιο, χωρίς αλλαγές"},
        {"begun", "ξεκίνησε, χωρίς γνωστό αποτέλεσμα"},
    };
    const auto found = titles.find(outcome);
    // An unlisted outcome is shown as recorded, so it is not lost from the page.
    return found == titles.end() ? outcome : found->second;
}

std::string ServerTitle(const Snapshot& snapshot) {
    if (snapshot.server.empty()) return snapshot.serverProduct + " (το στιγμιότυπο δεν ονομάζει τον διακομιστή)";
    return snapshot.serverProduct + ", " + snapshot.server;
}

const char* ProcedureTitle(RunKind kind) {
    switch (kind) {
        case RunKind::Switch: return "Επαναφορά φορολογικών κατηγοριών";
        case RunKind::Transfer: return "Εφαρμογή νέων συντελεστών ΦΠΑ";
        case RunKind::Items: return "Μεταβολή κατηγορίας ΦΠΑ ειδών";
    }
    return "";
}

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

const char* RegimeTitle(const std::string& regime) {
    if (regime == "normal") return "κανονικό";
    if (regime == "reduced") return "μειωμένο";
    return "—";
}

std::string ColumnTitle(const std::string& column) {
    static const std::map<std::string, const char*> titles{
        {"aa", "Α/Α"},
        {"taxcat", "Φορολογική κατηγορία"},
        {"taxcategory", "Φορολογική κατηγορία"},
        {"vatctgr", "Κατηγορία ΦΠΑ"},
        {"vatval", "Συντελεστής ΦΠΑ"},
        {"accountcode", "Λογαριασμός"},
        {"acctypeaa", "Είδος λογαριασμού"},
        {"accmodelid", "Μοντέλο λογιστικοποίησης"},
        {"postmodelid", "Μοντέλο ενημέρωσης"},
        {"grguide", "Κεφαλή ομάδας"},
        {"grguideaa", "Ομάδα ειδών"},
        {"documentaa", "Παραστατικό"},
    };
    // Lowers ASCII letters alone, whatever the locale, so "VATCtgr" and "vatctgr" share a title.
    // An unlisted column is returned in its original spelling.
    std::string lower;
    for (const char c : column) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto found = titles.find(lower);
    return found == titles.end() ? column : found->second;
}

// Splits the detail at "; " and replaces the column name before ": " in each part. For example
// "VATVal: 24.00; AccountCode: 54.00" becomes "Συντελεστής ΦΠΑ: 24,00; Λογαριασμός: 54.00". A part
// without a colon stays as it is.
std::string DetailWithTitles(const std::string& detail) {
    std::string out;
    for (std::size_t at = 0; at <= detail.size();) {
        std::size_t end = detail.find("; ", at);
        if (end == std::string::npos) end = detail.size();
        const std::string part = detail.substr(at, end - at);
        const std::size_t colon = part.find(": ");
        // A rate's values are decimals, written as the page writes them; an
        // account's code keeps its dots.
        const bool rate = colon != std::string::npos && ColumnTitle(part.substr(0, colon)) == ColumnTitle("VATVal");
        out += (at ? "; " : "") + (colon == std::string::npos ? part
                                   : ColumnTitle(part.substr(0, colon)) +
                                         (rate ? Decimal(part.substr(colon)) : part.substr(colon)));
        // Steps over the two-character separator; after the last part this goes past the size and
        // ends the loop.
        at = end + 2;
    }
    return out;
}

std::string WhatDiffers(const TableComparison& t, const RowDifference& d) {
    std::string what = MismatchTitle(d.kind);
    // A Column mismatch replaces the title with one naming the category column, and does not show
    // the detail. A missing copy is named by the row it should have been copied from.
    if (d.kind == Mismatch::Column) what = "άλλη τιμή σε στήλη εκτός της στήλης " + ColumnTitle(t.categoryColumn);
    else if (d.kind == Mismatch::CopyMissing) what += " της εγγραφής " + d.source + ": " + DetailWithTitles(d.detail);
    else if (!d.detail.empty()) what += ": " + DetailWithTitles(d.detail);
    if (d.bearing == Bearing::ChangedSince) what += " (αλλαγή μετά το στιγμιότυπο, όχι της εκτέλεσης)";
    return what;
}

// The category is an index into the snapshot's names, so it is used only when in range and the
// name is not empty. With three names, category 5 falls through to the last line and shows its
// number with "χωρίς όνομα".
std::string VatCategoryTitle(const Snapshot& before, const Category& vat) {
    if (!vat) return "χωρίς κατηγορία";
    // The host's own name, as its dialogs and qorvat's plan show it.
    if (*vat >= 0 && static_cast<std::size_t>(*vat) < before.vatCategories.size() &&
        !before.vatCategories[static_cast<std::size_t>(*vat)].empty())
        return std::to_string(*vat) + " " + before.vatCategories[static_cast<std::size_t>(*vat)];
    // A snapshot written before the names were kept: the three every host has.
    if (vat == 0) return "Κανονικός (0)";
    if (vat == 1) return "Μειωμένος (1)";
    if (vat == 2) return "Υπερμειωμένος (2)";
    return CategoryText(vat) + " (χωρίς όνομα)";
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

// These fixed words stand beside the Greek of MismatchTitle. A new kind needs a case in both
// functions, or it comes out as empty text.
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

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Holds: return "holds";
        case Verdict::HoldsWithChangesSince: return "holdsWithChangesSince";
        case Verdict::HoldsBarStatementItems: return "holdsBarStatementItems";
        case Verdict::HoldsOnCoveredColumns: return "holdsOnCoveredColumns";
        // The one word here that does not simply repeat its enumerator's name.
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

std::string NotCoveredList(const std::vector<std::string>& names) {
    // The reasons the digest's plan gives (and a snapshot of format 3 wrote).
    static const std::pair<const char*, const char*> kGreek[] = {
        {"a large object", "μεγάλο αντικείμενο"},
        {"a row version, which the server changes with every write",
         "στήλη έκδοσης γραμμής, που ο διακομιστής αλλάζει σε κάθε εγγραφή"},
        {"a type the digest has no explicit conversion for", "τύπος χωρίς ακριβή μετατροπή"},
        {"a large object, which HASHBYTES takes whole only from SQL Server 2016 on",
         "μεγάλο αντικείμενο, που η HASHBYTES δέχεται ολόκληρο μόνο από τον SQL Server 2016"},
        {"a LONG, which no function of the server hashes", "LONG, που καμία συνάρτηση του διακομιστή δεν συνοψίζει"},
        {"an NCLOB, which DBMS_CRYPTO.HASH has no form for", "NCLOB, για το οποίο η DBMS_CRYPTO.HASH δεν έχει μορφή"},
        {"a large object, and no right to execute DBMS_CRYPTO.HASH",
         "μεγάλο αντικείμενο, χωρίς δικαίωμα εκτέλεσης της DBMS_CRYPTO.HASH"},
        {"a large object the server cannot hash", "μεγάλο αντικείμενο που ο διακομιστής δεν μπορεί να συνοψίσει"},
        {"not covered when the snapshot was taken", "δεν ελέγχθηκε ούτε στο στιγμιότυπο"},
    };
    std::vector<std::string> greek;
    for (const std::string& name : names) {
        std::string shown = name;
        for (const auto& [english, own] : kGreek) {
            // The reason is matched with its parentheses at the end of the name, so " (a large
            // object)" cannot match a longer reason that begins alike, and the order of the list
            // does not matter. "Photo (a large object)" becomes "Photo (μεγάλο αντικείμενο)"; an
            // unlisted reason stays in English.
            const std::string why = std::string(" (") + english + ")";
            if (name.size() > why.size() && name.compare(name.size() - why.size(), why.size(), why) == 0) {
                shown = name.substr(0, name.size() - why.size()) + " (" + own + ")";
                break;
            }
        }
        greek.push_back(shown);
    }
    return NameList(greek);
}

std::string TaxCategoryName(const Snapshot& before, const Category& category) {
    if (!category) return "χωρίς κατηγορία";
    const std::string code = std::to_string(*category);
    if (*category >= 0 && static_cast<std::size_t>(*category) < before.taxCategories.size() &&
        !before.taxCategories[static_cast<std::size_t>(*category)].empty())
        return code + " " + before.taxCategories[static_cast<std::size_t>(*category)];
    return code + " (χωρίς όνομα στον κατάλογο)";
}

std::string CategoryName(const Snapshot& before, const std::string& table, const Category& category) {
    return table == kItemTable.name ? VatCategoryTitle(before, category) : TaxCategoryName(before, category);
}

std::string Counted(std::int64_t count, const char* one, const char* many) {
    // Zero takes the plural, as in "0 εγγραφές".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ShownTime(const std::string& iso) {
    // Nineteen characters are ten of date, one separator and eight of time; anything shorter is
    // shown untouched.
    if (iso.size() < 19) return iso;
    std::string text = iso.substr(0, 10) + " " + iso.substr(11, 8);
    // The search starts after the seconds, so the date's hyphens are not taken for a zone. A
    // fraction of a second is dropped, "Z" becomes " UTC", and "+02:00" becomes " (+02:00)".
    const std::size_t zone = iso.find_first_of("Z+-", 19);
    if (zone != std::string::npos) text += iso[zone] == 'Z' ? " UTC" : " (" + iso.substr(zone) + ")";
    return text;
}

std::string Decimal(std::string number) {
    for (char& c : number)
        if (c == '.') c = ',';
    return number;
}

// The sign follows its number with no space, so that a line never parts them.
std::string Rate(const std::optional<double>& rate) { return rate ? Decimal(NumberText(*rate)) + "%" : "—"; }
// The cell's text keeps the digits as stored: "24.00" shows as "24,00%".
std::string Rate(const Cell& text, const std::optional<double>& rate) { return text ? Decimal(*text) + "%" : Rate(rate); }

namespace {

Category WholeCell(const Cell& cell) {
    if (!cell) return std::nullopt;
    try {
        std::size_t used = 0;
        const int value = std::stoi(*cell, &used);
        // stoi stops at the first character that is no digit, so the whole cell must have been
        // used: "2.0" uses one character of three and gives nullopt. Empty, non-numeric and
        // overflowing text throws, and ends the same way.
        return used == cell->size() ? Category(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The VAT category of the InvVat row a difference is about.
Category VatCategoryOfRow(const CheckReport& r, const RowDifference& d) {
    // A missing copy is looked up by its source row. The expected rows are tried before the
    // snapshot's, and the first row found decides, even when its cell holds no whole number.
    const Key& key = d.kind == Mismatch::CopyMissing ? d.source : d.key;
    for (const KeyMap<FullRow>* rows : {&r.check.expected.rateRows, &r.before.rateRows}) {
        const auto row = rows->find(key);
        if (row != rows->end()) return WholeCell(CellOf(row->second, "VATCtgr"));
    }
    return std::nullopt;
}

}  // namespace

// A rate line is already counted when a differing InvVat row has the same expected category and
// the same VAT category. Without a comparison of InvVat the answer is false, so the line counts by
// itself.
bool RateCountedByItsRow(const CheckReport& r, const RateLine& line) {
    const TableComparison* rates = r.check.comparison.Table("InvVat");
    if (!rates) return false;
    for (const RowDifference& d : rates->differences)
        if (d.expected == line.category && VatCategoryOfRow(r, d) == line.vatCategory) return true;
    return false;
}

// Adds the problems, the differing rows of the tables, and the differing rates not covered by a
// row. One problem, three rows and two rates, one of them matched by a row, make 1 + 3 + 1 = 5.
std::size_t DifferenceCount(const CheckReport& r) {
    std::size_t count = r.check.comparison.problems.size();
    for (const TableComparison& t : r.check.comparison.tables) count += t.differences.size();
    for (const RateLine& line : r.check.comparison.rates) count += line.differs && !RateCountedByItsRow(r, line) ? 1 : 0;
    return count;
}

}  // namespace qor::qorvat::safety::report
