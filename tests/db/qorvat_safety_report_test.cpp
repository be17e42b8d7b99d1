// The check's report in a real browser: headless Chromium prints the page to
// PDF as an accountant would, and the PDF's text carries the verdict and
// every marked difference. The page itself stays one file: no script and
// nothing fetched from anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "qorvat_process_support.h"
#include "safety_net_rig.h"
#include "support/shell_quote.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using qor::testing::ShellQuote;

// Each check names its page.
class CheckReportInABrowser : public FreshDatabase, public SafetyNetRig {
protected:
    CheckReportInABrowser() : SafetyNetRig(kDatabase, {"night.json", "night.log", std::nullopt}) {}

    // The report as headless Chromium prints it, read back by pdftotext.
    std::string PrintedText(const std::string& html) {
        const std::string pdf = html + ".pdf";
        const std::string text = html + ".txt";
        const std::string profile = Path("chromium-profile");
        const std::string print = "chromium --headless --no-sandbox --disable-gpu --no-first-run "
                                  "--no-pdf-header-footer --user-data-dir=" +
                                  ShellQuote(profile) + " --print-to-pdf=" + ShellQuote(pdf) + " " +
                                  ShellQuote("file://" + html) + " >" + ShellQuote(Path("chromium.log")) + " 2>&1";
        EXPECT_EQ(std::system(print.c_str()), 0) << ReadWholeFile(Path("chromium.log"));
        EXPECT_TRUE(std::filesystem::exists(pdf)) << ReadWholeFile(Path("chromium.log"));
        EXPECT_EQ(std::system(("pdftotext -layout " + ShellQuote(pdf) + " " + ShellQuote(text)).c_str()), 0);
        return ReadWholeFile(text);
    }
};

// The lines of text that hold every one of the words.
std::vector<std::string> LinesWith(const std::string& text, const std::vector<std::string>& words) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& word : words) all = all && line.find(word) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

TEST_F(CheckReportInABrowser, PrintsTheVerdictAndTheMarkedDifference) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const ProcessResult run = RunQorvat(RunWords({"run", "transfer", "--normal-rates", "25,14,7", "--normal-to", "10"}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    ASSERT_EQ(RunQorvat(CheckWords({"--out", Path("holds.html")})).exitCode, 0);
    const std::string heldText = PrintedText(Path("holds.html"));
    EXPECT_NE(heldText.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos) << heldText;
    EXPECT_EQ(heldText.find("ΔΙΑΦΟΡΑ"), std::string::npos) << heldText;

    // One document put back under the category in use after the transfer.
    RunClient(kDatabase, "update DocHdSal set TaxCat = 0 where AA = 1002");
    ASSERT_EQ(RunQorvat(CheckWords({"--out", Path("differs.html")})).exitCode, 1);
    const std::string html = ReadWholeFile(Path("differs.html"));
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<iframe", "<object"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;

    const std::string text = PrintedText(Path("differs.html"));
    // The verdict at the top of the first page.
    const std::size_t verdict = text.find("ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ");
    ASSERT_NE(verdict, std::string::npos) << text;
    EXPECT_LT(verdict, text.find("Η εκτέλεση"));
    // The document's row, marked, with the category it must have and the one
    // it has: in the list under the verdict and in its table.
    EXPECT_EQ(LinesWith(text, {"ΔΙΑΦΟΡΑ", "1002", "αναμένεται 10 Παλαιοί συντελεστές κανονικού"}).size(), 1u) << text;
    EXPECT_EQ(LinesWith(text, {"ΔΙΑΦΟΡΑ", "1002", "10 Παλαιοί συντελεστές κανονικού", "0 Κανονικό καθεστώς",
                               "άλλη κατηγορία"})
                  .size(),
              1u)
        << text;
    EXPECT_FALSE(LinesWith(text, {"Παραστατικά πωλήσεων", "ΔΙΑΦΟΡΑ"}).empty()) << text;
}

}  // namespace
}  // namespace qor::dbtest
