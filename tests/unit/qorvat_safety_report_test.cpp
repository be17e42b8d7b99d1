// The check's report as text: what comes from the books or the journal is
// escaped, the page reaches for nothing outside itself, the JSON is JSON,
// and a rate without an e-books code is a warning that leaves the verdict.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "json/json_value.h"
#include "qorvat_safety_fixture.h"
#include "safety/check/check_verdict.h"
#include "safety/read/row_digest.h"
#include "safety/report/check_report.h"
#include "safety/report/report_text.h"

namespace qor::qorvat::safety {
namespace {

using namespace fixture;

struct Checked {
    Snapshot before = Books();
    CheckedRun check;
    EbooksCodes codes = ParseEbooksCodes("normal,24,1\nnormal,13,2\nnormal,6,3\nany,0,7\n");
};

// prepare: on the snapshot before the run; spoil: on the books found after it.
Checked Restore(const std::function<void(Snapshot&)>& spoil, const char* text,
                const std::function<void(Snapshot&)>& prepare = {}) {
    Checked c;
    c.before.taxCategories[5] = text;
    c.before.Table("Client")->rows.Set(text, 1);  // a key that is markup
    if (prepare) prepare(c.before);
    journal::RunRecord r = Record("ERPDoActions");
    r.user = text;
    r.categories = {{"newRates", 5, text}, {"inUse", 0, ""}, {"oldRatesTo", 10, ""}};
    r.statements = SwitchStatements(5, 0, 10, 0);
    const RunClaim claim = Claim(r);
    Snapshot found = c.before;
    const ExpectedState expected = ExpectedAfter(c.before, claim);
    found.tables = expected.tables;
    found.rateRows = expected.rateRows;
    spoil(found);
    c.check = CheckAgainstBooksRead(c.before, claim, found);
    return c;
}

TEST(SafetyReport, TextsFromTheBooksAndTheJournalAreEscaped) {
    const char* hostile = "<script>alert('x')</script><img src=http://example.invalid/x.png>&amp;";
    const Checked c = Restore([&](Snapshot& s) { s.Table("Client")->rows.Set(hostile, 4); }, hostile);
    ASSERT_FALSE(c.check.Holds());
    const CheckReport report{c.before, c.check, EbooksLinesOf(c.check, c.codes), "codes.csv", {}, {}, {}, {}, {}};
    const std::string html = CheckReportHtml(report);
    // Every tag is one of the page's own, and none of them reaches outside.
    const std::set<std::string> own{"!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1", "h2", "h3",
                                    "div", "p", "span", "ul", "li", "table", "thead", "tbody", "tr", "th",
                                    "td"};
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        std::size_t end = at + 1;
        if (end < html.size() && html[end] == '/') ++end;
        std::size_t stop = end;
        while (stop < html.size() && (std::isalnum(static_cast<unsigned char>(html[stop])) || html[stop] == '!' ||
                                      html[stop] == 'D'))
            ++stop;
        EXPECT_TRUE(own.count(html.substr(end, stop - end))) << html.substr(at, 40);
    }
    for (const char* outside : {"url(", "@import"}) EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("&amp;amp;"), std::string::npos);
    const JsonValue json = ParseJson(CheckReportJson(report));
    EXPECT_EQ(json["verdict"].text(), "differs");
    EXPECT_EQ(json["run"]["user"].text(), hostile);
}

TEST(SafetyReport, ARateWithoutACodeIsAWarningNotAFailure) {
    const Checked c = Restore([](Snapshot&) {}, "Νέοι");
    ASSERT_TRUE(c.check.Holds());
    const std::vector<EbooksLine> lines = EbooksLinesOf(c.check, c.codes);
    std::vector<std::string> shown;
    for (const EbooksLine& l : lines)
        shown.push_back(CategoryText(l.category) + " " + l.regime + " " + NumberText(l.rate) + " " + l.code.value_or("-"));
    // After the restore, category 0 holds the new rates (25, no code yet) and
    // 10 the old ones; the reduced regime's 1, which the run never named,
    // has rows in the tables but is no concern of this run's.
    EXPECT_EQ(shown, (std::vector<std::string>{"0 normal 25 -", "10 normal 24 1", "10 normal 13 2", "10 normal 6 3"}));
    const CheckReport report{c.before, c.check, lines, "codes.csv", {}, {}, {}, {}, {}};
    const std::string html = CheckReportHtml(report);
    EXPECT_NE(html.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos);
    EXPECT_NE(html.find("χωρίς κωδικό (προειδοποίηση)"), std::string::npos);
    EXPECT_EQ(ParseJson(CheckReportJson(report))["verdict"].text(), "holds");
}

CheckReport ReportOf(const Checked& c) { return {c.before, c.check, EbooksLinesOf(c.check, c.codes), "codes.csv", {}, {}, "ελεγκτής@λογιστήριο", {}, {}}; }

std::size_t At(const std::string& html, const std::string& text) {
    const std::size_t at = html.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at;
}

// Each row that differs, changed since the snapshot or left wrong, names the
// records after the run as its possible causes, on the page, in the JSON and
// on the terminal; with no such record, none.
TEST(SafetyReport, RowsChangedSinceNameTheLaterRunsBesideThem) {
    // The clients carry their digests: another column of a row the run did
    // not move is a change since, a category is the run's to answer for.
    const auto digested = [](Snapshot& s) {
        TableRows& clients = *s.Table("Client");
        clients.digested = true;
        for (std::size_t at = 0; at < clients.rows.size(); ++at) clients.rows.SetDigestAt(at, Digest{0x0d});
    };
    const Checked c = Restore(
        [&](Snapshot& s) {
            digested(s);
            s.Table("Client")->rows.SetDigest("Νέοι", Digest{0x0e});  // not the run's row
            s.Table("Client")->rows.Set("1", 3);    // the run's, wrong
        },
        "Νέοι", digested);
    CheckReport report = ReportOf(c);
    const std::string later = "run 3 (2026-12-26T01:00:00.000+02:00, run items, committed)";
    const std::string undo = "run 4 (2026-12-26T02:00:00.000+02:00, run undo, committed)";
    report.after = {later, undo};

    const std::string html = CheckReportHtml(report);
    const auto row = [&](const std::string& key) {
        const std::size_t at = html.find("<td class=\"key\">" + key + "</td>");
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? std::string() : html.substr(at, html.find("</tr>", at) - at);
    };
    EXPECT_NE(row("Νέοι").find("πιθανή αιτία, μεταγενέστερη εκτέλεση: " + later + "· run 4 ("), std::string::npos)
        << row("Νέοι");
    EXPECT_NE(row("1").find("πιθανή αιτία, μεταγενέστερη εκτέλεση: " + later), std::string::npos) << row("1");

    const JsonValue json = ParseJson(CheckReportJson(report));
    std::map<std::string, std::vector<std::string>> causes;
    for (const JsonValue& table : json["tables"].array())
        for (const JsonValue& d : table["differences"].array())
            for (const JsonValue& cause : d["possibleCauses"].array()) causes[d["key"].text()].push_back(cause.text());
    const std::vector<std::string> both{later, undo};
    EXPECT_EQ(causes, (std::map<std::string, std::vector<std::string>>{{"1", both}, {"Νέοι", both}}));

    const std::string summary = CheckSummary(report, "");
    EXPECT_NE(summary.find("[changed since the snapshot] [possible cause: " + later + "] [possible cause: run 4 ("),
              std::string::npos)
        << summary;

    report.after.clear();
    EXPECT_EQ(CheckReportHtml(report).find("πιθανή αιτία"), std::string::npos);
    EXPECT_EQ(CheckSummary(report, "").find("possible cause"), std::string::npos);
}

// A later run is named beside a row only when one of its statements wrote
// that row's table in the category the run left it in or the one it holds;
// a record whose statements cannot be read may have written anything.
TEST(SafetyReport, ALaterRunIsACauseOnlyOfTheRowsOfItsTablesAndCategories) {
    // Client 1 stood in 0, which the run sent to 10; it is found in 3.
    const Checked c = Restore([](Snapshot& s) { s.Table("Client")->rows.Set("1", 3); }, "Νέοι");
    struct Case {
        const char* name;
        std::vector<std::string> statements;  // none: the record lists none
        bool withStatements;
        bool named;
    };
    const std::vector<Case> cases{
        {"moves the clients into the category found", {"update Client set TaxCat = 3 where TaxCat = 10"}, true, true},
        {"moves the clients out of the category expected", {"update Client set TaxCat = 4 where TaxCat = 10"}, true, true},
        {"changes clients by key, categories untold", {"delete from Client where AA in (1)"}, true, true},
        {"moves other categories of the clients", {"update Client set TaxCat = 4 where TaxCat = 1"}, true, false},
        {"moves the same categories of the suppliers", {"update Supplier set TaxCat = 3 where TaxCat = 10"}, true, false},
        {"ran no statement", {}, true, false},
        {"lists no statements to read", {}, false, true},
    };
    for (const Case& k : cases) {
        journal::RunRecord record = Record("ERPDoActions", "2026-12-26T01:00:00.000+02:00");
        for (const std::string& sql : k.statements) record.statements.push_back(Ran(sql));
        JsonValue parsed = ParseJson(journal::FormatRecord(record));
        if (!k.withStatements) std::get<std::shared_ptr<JsonValue::Object>>(parsed.data)->erase("statements");
        CheckReport report = ReportOf(c);
        report.after = {LaterRunOf(JournalRun{3, parsed}, "run 3 (later)")};
        const std::string html = CheckReportHtml(report);
        EXPECT_EQ(html.find("μεταγενέστερη εκτέλεση: run 3 (later)") != std::string::npos, k.named) << k.name;
        // The next step then tells to undo that run first.
        EXPECT_EQ(html.find("αναιρέστε πρώτα εκείνη") != std::string::npos, k.named) << k.name;
        EXPECT_EQ(html.find("qorvat plan undo --run 3)") != std::string::npos, k.named) << k.name;
        EXPECT_EQ(CheckSummary(report, "").find("[possible cause: run 3 (later)]") != std::string::npos, k.named)
            << k.name;
        const JsonValue json = ParseJson(CheckReportJson(report));
        std::size_t causes = 0;
        for (const JsonValue& table : json["tables"].array())
            for (const JsonValue& d : table["differences"].array()) causes += d["possibleCauses"].array().size();
        EXPECT_EQ(causes, k.named ? 1u : 0u) << k.name;
    }
}

// Many rows of one move are one counted line at the head, beside the later
// runs that may have moved them; the rows follow in their table, and the
// JSON keeps every one.
TEST(SafetyReport, TheHeadCountsTheDifferencesByTableAndCategoryAndTheRowsFollow) {
    const auto clients = [](Snapshot& s, int category) {
        for (int i = 0; i < 36; ++i) s.Table("Client")->rows.Set("c" + std::to_string(i), category);
    };
    const Checked c = Restore(
        [&](Snapshot& s) {
            clients(s, 3);
            s.Table("Client")->rows.Set("1", 3);
            s.Table("DocHdSal")->rows.Set("101", 4);
        },
        "Νέοι", [&](Snapshot& s) { clients(s, 0); });
    CheckReport report = ReportOf(c);
    journal::RunRecord record = Record("ERPDoActions", "2026-12-26T01:00:00.000+02:00");
    record.statements = {Ran("update Client set TaxCat = 3 where TaxCat = 10")};
    report.after = {LaterRunOf(JournalRun{3, ParseJson(journal::FormatRecord(record))}, "run 3 (later)")};
    const std::string html = CheckReportHtml(report);
    const std::size_t run = At(html, "<h2>Η εκτέλεση");
    const std::string head = html.substr(0, run);
    EXPECT_LT(At(html, "Μεταγενέστερες εκτελέσεις στα ίδια βιβλία, μετά από αυτήν: run 3 (later)"), run);
    const std::vector<std::string> lines{
        "Πελάτες, αναμένεται 10 (χωρίς όνομα στον κατάλογο), βρέθηκε 3 Ενδοκοινοτικό: 37 εγγραφές "
        "<span class=\"warn\">(πιθανή αιτία, μεταγενέστερη εκτέλεση: run 3 (later))</span></li>",
        "Παραστατικά πωλήσεων, αναμένεται 10 (χωρίς όνομα στον κατάλογο), βρέθηκε 4 Τρίτες χώρες: 1 εγγραφή</li>"};
    for (const std::string& line : lines) EXPECT_NE(head.find(line), std::string::npos) << line << "\n" << head;
    std::size_t items = 0;
    for (std::size_t at = head.find("<li>"); at != std::string::npos; at = head.find("<li>", at + 1)) ++items;
    EXPECT_EQ(items, lines.size()) << head;
    EXPECT_EQ(head.find("c35"), std::string::npos);
    EXPECT_GT(At(html, "<td class=\"key\">c35</td>"), run);
    EXPECT_EQ(ParseJson(CheckReportJson(report))["differences"].number(), 38);
}

// The page speaks the accountant's Greek: the host's names of the VAT
// categories, no English or server names in brackets beside the Greek,
// decimals with a comma and the sign kept with its number, and the server
// by its host as well as its product.
TEST(SafetyReport, ThePageSpeaksGreekWithTheHostsNames) {
    Checked c = Restore(
        [](Snapshot& s) {
            s.Table("material")->rows.Set("12", 3);
            s.Table("material")->rows.Set("15", std::nullopt);
            SetColumn(s.rateRows["7"], "VATVal", "25.5");
        },
        "Νέοι");
    c.before.vatCategories = {"Υψηλός", "Χαμηλός", "Υπερμειωμένος", "Απαλλαγή"};
    c.before.server = "host vm, port 0, data directory /var/lib/erp";
    const std::string html = CheckReportHtml(ReportOf(c));
    const std::string text = std::regex_replace(html.substr(html.find("<body>")), std::regex("<[^>]*>"), " ");
    // What the page says: a VAT category by the host's name, in the rows and
    // the counts, none in Greek alone, the outcome in Greek, a decimal rate
    // with a comma and its sign, the server by its host.
    for (const char* said : {"αναμένεται 1 Χαμηλός, βρέθηκε 3 Απαλλαγή", "2 Υπερμειωμένος", "χωρίς κατηγορία",
                             "οριστικοποιήθηκε", "25,5%", "MariaDB, host vm, port 0, data directory /var/lib/erp"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    // What it never says: a category without its name, the server's word for
    // none, the English outcome or procedure, a decimal point in a rate, a
    // sign parted from its number.
    for (const char* absent : {"χωρίς όνομα)", "NULL", "committed", "ERPDoActions", "25.5", " %"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    for (const TableComparison& t : c.check.comparison.tables)
        EXPECT_FALSE(std::regex_search(text, std::regex("\\b" + t.table + "\\b"))) << t.table;
}

// What one spoilt row or rate does to the head, the count and the table,
// each counted once and told in the number it takes.
TEST(SafetyReport, EachDifferenceIsCountedOnceInItsNumber) {
    struct Case {
        const char* name;
        std::function<void(Snapshot&)> spoil;
        int differences;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"one client", [](Snapshot& s) { s.Table("Client")->rows.Set("1", 3); }, 1,
         {"(1 διαφορά)", "ΔΙΑΦΟΡΑ σε 1 εγγραφή<", "αναμένεται 10 (χωρίς όνομα στον κατάλογο), βρέθηκε 3 Ενδοκοινοτικό"}},
        {"two clients",
         [](Snapshot& s) {
             s.Table("Client")->rows.Set("1", 3);
             s.Table("Client")->rows.Set("2", 4);
         },
         2, {"(2 διαφορές)", "ΔΙΑΦΟΡΑ σε 2 εγγραφές<"}},
        // The rate row that the restore moved to category 0 carries another
        // rate: one row of InvVat, and the same rate in the rates' table.
        {"one rate", [](Snapshot& s) { SetColumn(s.rateRows["7"], "VATVal", "26"); }, 1,
         {"(1 διαφορά)", "Συντελεστής ΦΠΑ: 25 → 26", "ΔΙΑΦΟΡΑ σε 1 εγγραφή<"}},
    };
    for (const Case& test : cases) {
        const Checked c = Restore(test.spoil, "Νέοι");
        const CheckReport report = ReportOf(c);
        const std::string html = CheckReportHtml(report);
        for (const std::string& text : test.shown) EXPECT_NE(html.find(text), std::string::npos) << test.name << ": " << text;
        EXPECT_EQ(html.find("VATVal:"), std::string::npos) << test.name;
        EXPECT_EQ(ParseJson(CheckReportJson(report))["differences"].number(), test.differences) << test.name;
        EXPECT_NE(CheckSummary(report, "").find(std::to_string(test.differences) +
                                                 (test.differences == 1 ? " difference\n" : " differences\n")),
                  std::string::npos)
            << test.name;
    }
}

// The terminal's summary names a category as the page does, from the host's
// list in the snapshot, and a name from the books reaches it escaped.
TEST(SafetyReport, TheSummaryNamesEachCategory) {
    Checked c = Restore(
        [](Snapshot& s) {
            s.Table("Client")->rows.Set("1", 3);
            SetColumn(s.rateRows["7"], "VATVal", "26");
        },
        "Νέοι");
    c.before.taxCategories[3] = "Ενδοκοινοτικό\x1b[2J";
    const std::string summary = CheckSummary(ReportOf(c), "");
    for (const char* shown : {"1: category 10 (χωρίς όνομα στον κατάλογο) expected, 3 Ενδοκοινοτικό\\u001b[2J found",
                              "rate of category 0 Κανονικό, VAT category Κανονικός (0): 25 expected, 26 found"})
        EXPECT_NE(summary.find(shown), std::string::npos) << shown << "\n" << summary;
    EXPECT_EQ(summary.find('\x1b'), std::string::npos) << summary;
}

// Every table reads alike: a head over every column, the same words for
// what is expected and what is found, a category by its name, and the
// server's column names only where the page names the table itself.
TEST(SafetyReport, EveryTableHasTheSameLabelledHeadsAndNamedCategories) {
    const Checked c = Restore([](Snapshot& s) { s.Table("material")->rows.Set("12", 2); }, "Νέοι");
    const std::string html = CheckReportHtml(ReportOf(c));
    const std::regex head("<thead><tr>(.*?)</tr></thead>");
    const std::regex cell("<th>([^<]*)</th>");
    int heads = 0;
    for (auto h = std::sregex_iterator(html.begin(), html.end(), head); h != std::sregex_iterator(); ++h, ++heads) {
        const std::string row = (*h)[1];
        for (auto th = std::sregex_iterator(row.begin(), row.end(), cell); th != std::sregex_iterator(); ++th) {
            const std::string label = (*th)[1];
            EXPECT_FALSE(label.empty()) << row;
            for (const char* other : {"Βρέθηκαν", "Αναμένονται", "Αναμενόμενη"}) EXPECT_EQ(label.find(other), std::string::npos) << row;
        }
    }
    EXPECT_GE(heads, 4);
    EXPECT_EQ(html.find("<th></th>"), std::string::npos);
    EXPECT_EQ(html.find("<td></td>"), std::string::npos);
    // No plain cell holds a bare code: counts and keys are marked as such.
    EXPECT_FALSE(std::regex_search(html, std::regex("<td>[0-9]+</td>"))) << html;
    EXPECT_NE(html.find("αναμένεται Μειωμένος (1), βρέθηκε Υπερμειωμένος (2)"), std::string::npos);
    for (const char* column : {"VATVal", "VATCtgr", "TaxCat", "TaxCategory", "vatctgr"}) {
        const std::string text = std::regex_replace(html.substr(html.find("<body>")), std::regex("<[^>]*>"), " ");
        EXPECT_FALSE(std::regex_search(text, std::regex(std::string("\\b") + column + "\\b"))) << column;
    }
}

// The head says what was checked, where, when and by whom, and what to do
// next for the verdict found; the tables that differ come before the rest.
TEST(SafetyReport, TheHeadNamesTheCheckAndTheNextStepAndTheDifferingTablesComeFirst) {
    const Checked held = Restore([](Snapshot& s) { s.serverTime = "2026-12-26T01:30:00.000000Z"; }, "Νέοι");
    const std::string holds = CheckReportHtml(ReportOf(held));
    const std::size_t run = At(holds, "<h2>Η εκτέλεση");
    for (const char* fact : {"ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ", "υπογράψτε την αναφορά και αρχειοθετήστε τη", "Βάση της εταιρείας</th><td>erp",
                             "Διακομιστής</th><td>MariaDB", "2026-12-26 01:30:00 UTC", "ελεγκτής@λογιστήριο"})
        EXPECT_LT(At(holds, fact), run) << fact;
    EXPECT_EQ(holds.find("qorvat run undo"), std::string::npos);

    const Checked spoilt = Restore([](Snapshot& s) { s.Table("DocHdSal")->rows.Set("101", 3); }, "Νέοι");
    const std::string differs = CheckReportHtml(ReportOf(spoilt));
    EXPECT_LT(At(differs, "μην αναιρέσετε"), At(differs, "<h2>Η εκτέλεση")) << differs;
    EXPECT_LT(At(differs, "qorvat plan undo"), At(differs, "qorvat run undo"));
    EXPECT_EQ(differs.find("υπογράψτε την αναφορά"), std::string::npos);
    EXPECT_LT(At(differs, "<h3>Παραστατικά πωλήσεων"), At(differs, "<h3>Συντελεστές ΦΠΑ"));
    EXPECT_LT(At(differs, "<h3>Συντελεστές ΦΠΑ"), At(differs, "<h3>Πελάτες"));
}

// Each verdict that is no plain "holds" tells its own next step, in its
// own words at the head and at the foot of every printed page.
TEST(SafetyReport, EachVerdictTellsItsOwnNextStep) {
    struct Case {
        const char* name;
        std::function<void(Checked&)> make;
        const char* word;
        const char* next;
    };
    const std::vector<Case> cases{
        {"changed since", [](Checked& c) {
             RowDifference later{Mismatch::Column, "1", 10, 10, "another column than TaxCat differs", ""};
             later.bearing = Bearing::ChangedSince;
             for (TableComparison& t : c.check.comparison.tables)
                 if (t.table == "Client") t.differences.push_back(later);
         },
         "Η ΕΚΤΕΛΕΣΗ ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ· ΑΛΛΑΞΑΝ ΚΑΙ ΑΛΛΑ ΣΤΟΙΧΕΙΑ ΑΠΟ ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ", "πριν εξετάσετε τις εγγραφές που άλλαξαν"},
        {"run done", [](Checked& c) { c.check.snapshotShowsRunDone = true; },
         "ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ ΔΕΙΧΝΕΙ ΤΗΝ ΕΚΤΕΛΕΣΗ ΗΔΗ ΓΙΝΩΜΕΝΗ", "μην αναιρέσετε με αυτό το στιγμιότυπο"},
    };
    for (const Case& test : cases) {
        Checked c = Restore([](Snapshot&) {}, "Νέοι");
        test.make(c);
        ASSERT_NE(c.check.GetVerdict(), Verdict::Holds) << test.name;
        const std::string html = CheckReportHtml(ReportOf(c));
        const std::string head = html.substr(html.find("<body>"));
        EXPECT_NE(head.find(test.word), std::string::npos) << test.name;
        EXPECT_NE(head.find(test.next), std::string::npos) << test.name;
        EXPECT_EQ(head.find("υπογράψτε"), std::string::npos) << test.name;
        EXPECT_NE(html.find(std::string("ρ. 1 · ") + test.word + "\""), std::string::npos) << test.name << ": the foot";
    }
}


// A column no digest covered has a verdict of its own, exit 11, on the
// terminal's first line, in the page's box and foot, and in the JSON. Where
// it meets another verdict that already says the books are not plainly as
// the run left them (a difference, 7, 8, 9), that verdict wins, and the
// columns are still named on the terminal and in the box.
TEST(SafetyReport, ColumnsNotCoveredHaveAVerdictOfTheirOwnThatTheOthersWin) {
    struct Case {
        const char* name;
        std::function<void(Checked&)> also;
        Verdict verdict;
        int exit;
        const char* json;
        const char* firstLine;  // how the terminal's first line begins
        const char* word;       // the page's verdict, in its box and its foot
    };
    const auto changedSince = [](Checked& c) {
        RowDifference later{Mismatch::Column, "1", 10, 10, "another column than TaxCat differs", ""};
        later.bearing = Bearing::ChangedSince;
        for (TableComparison& t : c.check.comparison.tables)
            if (t.table == "Client") t.differences.push_back(later);
    };
    const std::vector<Case> cases{
        {"alone", [](Checked&) {}, Verdict::HoldsOnCoveredColumns, 11, "holdsOnCoveredColumns",
         "the books hold on every column covered; not checked: DocHdSal.Notes (a large object)",
         "ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ ΜΟΝΟ ΣΤΙΣ ΣΤΗΛΕΣ ΠΟΥ ΕΛΕΓΧΘΗΚΑΝ"},
        {"with changes since", changedSince, Verdict::HoldsWithChangesSince, 7, "holdsWithChangesSince",
         "the run's effects hold, but rows changed since", "Η ΕΚΤΕΛΕΣΗ ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ· ΑΛΛΑΞΑΝ ΚΑΙ ΑΛΛΑ ΣΤΟΙΧΕΙΑ ΑΠΟ ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ"},
        {"with the run done", [](Checked& c) { c.check.snapshotShowsRunDone = true; }, Verdict::ShowsRunDone, 8,
         "snapshotShowsRunDone", "the snapshot shows the run done already",
         "ΤΟ ΣΤΙΓΜΙΟΤΥΠΟ ΔΕΙΧΝΕΙ ΤΗΝ ΕΚΤΕΛΕΣΗ ΗΔΗ ΓΙΝΩΜΕΝΗ"},
        {"with items a statement chose", [](Checked& c) { c.check.statementItems = KeySet{"13"}; },
         Verdict::HoldsBarStatementItems, 9, "holdsBarStatementItems", "the books hold but for the choice of the items",
         "ΣΥΜΦΩΝΟΥΝ ΕΚΤΟΣ ΑΠΟ ΤΗΝ ΕΠΙΛΟΓΗ ΤΩΝ ΕΙΔΩΝ"},
        {"with a difference", [](Checked& c) {
             for (TableComparison& t : c.check.comparison.tables)
                 if (t.table == "Client") t.differences.push_back({Mismatch::Category, "1", 10, 3, "", ""});
         },
         Verdict::Differs, 1, "differs", "the books differ from what the run must have left", "ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ"},
    };
    for (const Case& test : cases) {
        Checked c = Restore([](Snapshot&) {}, "Νέοι");
        ASSERT_EQ(c.check.GetVerdict(), Verdict::Holds) << test.name;
        for (TableComparison& t : c.check.comparison.tables)
            if (t.table == "DocHdSal") t.notCovered.push_back("Notes (a large object)");
        test.also(c);
        EXPECT_EQ(c.check.NotCovered(), std::vector<std::string>{"DocHdSal.Notes (a large object)"}) << test.name;
        EXPECT_EQ(c.check.GetVerdict(), test.verdict) << test.name;
        EXPECT_EQ(CheckVerdict(c.check), test.exit) << test.name;
        const CheckReport report = ReportOf(c);
        EXPECT_EQ(ParseJson(CheckReportJson(report))["verdict"].text(), test.json) << test.name;

        const std::string summary = CheckSummary(report, "");
        const std::string first = summary.substr(0, summary.find('\n'));
        EXPECT_EQ(first.rfind(test.firstLine, 0), 0u) << test.name << ":\n" << summary;
        if (test.exit != 11) {
            EXPECT_NE(summary.find("\nnot checked, no digest covers them: DocHdSal.Notes (a large object)\n"),
                      std::string::npos)
                << test.name << ":\n" << summary;
        }

        const std::string html = CheckReportHtml(report);
        const std::size_t box = At(html, "<div class=\"verdict");
        const std::string verdictBox = html.substr(box, html.find("</div>", box) - box);
        EXPECT_NE(verdictBox.find(test.word), std::string::npos) << test.name << ": " << verdictBox;
        EXPECT_NE(verdictBox.find("DocHdSal.Notes (μεγάλο αντικείμενο)"), std::string::npos) << test.name << ": " << verdictBox;
        EXPECT_EQ(html.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ:"), std::string::npos) << test.name;
        EXPECT_NE(html.find(std::string("ρ. 1 · ") + test.word + "\""), std::string::npos) << test.name << ": the foot";
    }
}

// The page is Greek: every reason the digest's plan can give for a column
// it does not cover reaches it in Greek, the column's name as it is.
TEST(SafetyReport, EveryReasonForAColumnNotCoveredIsShownInGreek) {
    const std::vector<ColumnType> server{{"AA", 4, "int", 0},          {"TaxCat", 5, "smallint", 0},
                                         {"Notes", -10, "ntext", 0},   {"Stamp", -2, "timestamp", 0},
                                         {"Id", -11, "uniqueidentifier", 0}};
    const std::vector<ColumnType> oracle{{"AA", 3, "NUMBER", 0},    {"TAXCAT", 3, "NUMBER", 0}, {"N", -10, "NCLOB", 0},
                                         {"L", -1, "LONG", 0},      {"C", -1, "CLOB", 0},       {"F", -4, "BFILE", 0}};
    const std::vector<ColumnCoverage> none{{"C", Coverage::None}};
    std::vector<std::string> reasons;
    for (const RowDigestPlan& plan :
         {PlanRowDigest(ServerKind::SqlServer, server, "AA", "TaxCat", {}),
          PlanRowDigest(ServerKind::Oracle, oracle, "AA", "TaxCat", {}),
          PlanRowDigest(ServerKind::Oracle, oracle, "AA", "TaxCat", {}, {3, HashRights{true}}),
          PlanRowDigest(ServerKind::Oracle, oracle, "AA", "TaxCat", {}, {kSnapshotFormat, HashRights{true}, &none})})
        reasons.insert(reasons.end(), plan.notCovered.begin(), plan.notCovered.end());
    ASSERT_EQ(reasons.size(), 3u + 4u + 4u + 4u);
    for (const std::string& reason : reasons) {
        const std::string shown = report::NotCoveredList({"T." + reason});
        EXPECT_EQ(shown.substr(0, shown.find(" (")), "T." + reason.substr(0, reason.find(" ("))) << shown;
        EXPECT_EQ(std::regex_search(shown.substr(shown.find('(')), std::regex("\\b(a|an|the|which|no)\\b")), false)
            << shown;
    }
    EXPECT_EQ(report::NotCoveredList({"T.X (a reason no plan gives)", "T.Y (a large object)"}),
              "T.X (a reason no plan gives), T.Y (μεγάλο αντικείμενο)");
}

// An item change by keys, group 12 with it, checked on books where item 13
// was put back by hand since: every item the report lists by its key.
Checked ItemsChanged(const char* keys) {
    Checked c;
    journal::RunRecord r = Record("run items");
    r.categories = {Role("new", 3)};
    r.keys = keys;
    r.statements = {Ran("update material set vatctgr = 3 where ...")};
    const RunClaim claim = Claim(r);
    Snapshot found = c.before;
    found.tables = ExpectedAfter(c.before, claim).tables;
    found.Table("material")->rows.Set("13", 1);
    found.Table("material")->rows.Set("40", 2);  // an item added since
    c.check = CheckAgainstBooksRead(c.before, claim, found);
    return c;
}

TEST(SafetyReport, TheItemsListedAreTheRunsAndThoseThatDifferOrCameSince) {
    const auto listed = [](const Checked& c) {
        const KeySet keys = ItemsTheReportLists(c.before, c.check);
        return std::vector<std::string>(keys.begin(), keys.end());
    };
    // 12's members 13 and 17 move with it; 99 was named and never there.
    EXPECT_EQ(listed(ItemsChanged("12, 99")), (std::vector<std::string>{"12", "13", "17", "40", "99"}));
    // A run of another procedure lists only the items' rows that differ.
    Checked restore = Restore([](Snapshot& s) { s.Table("material")->rows.Set("15", 4); }, "Νέοι");
    EXPECT_EQ(listed(restore), (std::vector<std::string>{"15"}));
    EXPECT_EQ(listed(Restore([](Snapshot&) {}, "Νέοι")), std::vector<std::string>{});
}

// The items by code and name as the books have them at the check, and by
// key alone where the books no longer hold them; every text from the books
// escaped for the page, the terminal and the JSON alike.
TEST(SafetyReport, ItemsAreNamedByCodeAndNameFromTheBooksOfTheCheck) {
    const Checked c = ItemsChanged("12, 99");
    CheckReport report = ReportOf(c);
    const std::string hostile = "ΓΑΛ\x1b]0;x\x07<b>\xe2\x80\xae" "002\xff";
    report.items.found = {{"12", {"ΟΜ-ΓΑΛ", "Ομάδα γαλακτοκομικών"}}, {"13", {hostile, "Φέτα & <i>ΠΟΠ</i>"}},
                          {"40", {"ΝΕΟ-040", ""}}};
    const std::string html = CheckReportHtml(report);
    const std::size_t items = At(html, "<h2>Είδη της εκτέλεσης");
    for (const char* shown : {"<td class=\"key\">12</td><td>ΟΜ-ΓΑΛ</td><td>Ομάδα γαλακτοκομικών</td>",
                              "<td class=\"key\">17</td><td>—</td><td>—</td>", "<td class=\"key\">99</td><td>—</td><td>—</td>",
                              "Φέτα &amp; &lt;i&gt;ΠΟΠ&lt;/i&gt;", "όπως τα έχουν τα βιβλία τώρα",
                              "<td class=\"key\">13 ΓΑΛ", "40 ΝΕΟ-040 ("})
        EXPECT_NE(html.find(shown, items), std::string::npos) << shown;
    EXPECT_EQ(html.find("<b>"), std::string::npos);

    const std::string summary = CheckSummary(report, "");
    EXPECT_NE(summary.find("13 ΓΑΛ\\u001b]0;x\\u0007<b>\\u202e002\xef\xbf\xbd Φέτα & <i>ΠΟΠ</i>: category"), std::string::npos)
        << summary;
    for (const char raw : {'\x1b', '\x07'}) EXPECT_EQ(summary.find(raw), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\xe2\x80\xae"), std::string::npos) << summary;

    const JsonValue json = ParseJson(CheckReportJson(report));
    std::map<std::string, std::string> named;
    for (const JsonValue& item : json["items"].array())
        named[item["key"].text()] = item["code"].isNull() ? "-" : item["code"].text() + "|" + item["name"].text();
    EXPECT_EQ(named, (std::map<std::string, std::string>{{"12", "ΟΜ-ΓΑΛ|Ομάδα γαλακτοκομικών"},
                                                         {"13", ParseJson(report::JsonText(hostile)).text() + "|Φέτα & <i>ΠΟΠ</i>"},
                                                         {"17", "-"}, {"40", "ΝΕΟ-040|"}, {"99", "-"}}));
    EXPECT_TRUE(json["itemNamesNotRead"].isNull());
}

TEST(SafetyReport, ItemNamesThatCouldNotBeReadAreSaidToBeSo) {
    const Checked c = ItemsChanged("12");
    CheckReport report = ReportOf(c);
    report.items.notRead = "Table 'erp.material' doesn't have column 'code'\x1b[2J";
    const std::string html = CheckReportHtml(report);
    EXPECT_NE(html.find("δεν διαβάστηκαν (Table &#39;erp.material&#39; doesn&#39;t have column &#39;code&#39;"),
              std::string::npos);
    EXPECT_EQ(html.find("όπως τα έχουν τα βιβλία τώρα"), std::string::npos);
    EXPECT_NE(CheckSummary(report, "").find("codes and names were not read: Table 'erp.material' doesn't have column "
                                            "'code'\\u001b[2J\n"),
              std::string::npos);
    EXPECT_EQ(ParseJson(CheckReportJson(report))["itemNamesNotRead"].text(), report.items.notRead);
}

}  // namespace
}  // namespace qor::qorvat::safety
