// The check's report as text: what comes from the books or the journal is
// escaped, the page reaches for nothing outside itself, the JSON is JSON,
// and a rate without an e-books code is a warning that leaves the verdict.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "json_value.h"
#include "qorvat_safety_fixture.h"
#include "safety/check_report.h"

namespace qor::companion::safety {
namespace {

using namespace fixture;

struct Checked {
    Snapshot before = Books();
    RunCheck check;
    EbooksCodes codes = ParseEbooksCodes("normal,24,1\nnormal,13,2\nnormal,6,3\nany,0,7\n");
};

Checked Restore(const std::function<void(Snapshot&)>& spoil, const char* text) {
    Checked c;
    c.before.taxCategories[5] = text;
    c.before.Table("Client")->categories[text] = 1;  // a key that is markup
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
    c.check = CheckRunOn(c.before, claim, found);
    return c;
}

TEST(SafetyReport, TextsFromTheBooksAndTheJournalAreEscaped) {
    const char* hostile = "<script>alert('x')</script><img src=http://example.invalid/x.png>&amp;";
    const Checked c = Restore([&](Snapshot& s) { s.Table("Client")->categories[hostile] = 4; }, hostile);
    ASSERT_FALSE(c.check.Holds());
    const CheckReport report{c.before, c.check, EbooksLinesOf(c.check, c.codes), "codes.csv", {}};
    const std::string html = CheckReportHtml(report);
    // Every tag is one of the page's own, and none of them reaches outside.
    const std::set<std::string> own{"!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1", "h2", "h3",
                                    "div", "p", "span", "ul", "li", "table", "tr", "th", "td"};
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
    // 10 the old ones; the reduced regime's 1 keeps its own.
    EXPECT_EQ(shown, (std::vector<std::string>{"0 normal 25 -", "1  17 -", "1  9 -", "1  4 -", "10 normal 24 1",
                                               "10 normal 13 2", "10 normal 6 3"}));
    const CheckReport report{c.before, c.check, lines, "codes.csv", {}};
    const std::string html = CheckReportHtml(report);
    EXPECT_NE(html.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos);
    EXPECT_NE(html.find("χωρίς κωδικό (προειδοποίηση)"), std::string::npos);
    EXPECT_EQ(ParseJson(CheckReportJson(report))["verdict"].text(), "holds");
}

}  // namespace
}  // namespace qor::companion::safety
