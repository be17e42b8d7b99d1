// The check's report in a real browser: headless Chromium prints the page to
// PDF as an accountant would, and the PDF's text carries the verdict and
// every marked difference. The page itself stays one file: no script and
// nothing fetched from anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "qorvat_process_support.h"
#include "support/shell_quote.h"
#include "support/temp_folder.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using qor::testing::ShellQuote;

class CheckReportInABrowser : public FreshDatabase {
protected:
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }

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

    qor::testing::TempFolder folder;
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
    const std::string config = folder.Write("standin.conf", "connection = " + ConfigFor(kDatabase).connection + "\n");
    const std::string snapshot = Path("night.json");
    ASSERT_EQ(RunQorvat({"snapshot", "--config", config, "--out", snapshot, "--journal", Path("night.log")}).exitCode, 0);
    const ProcessResult run = RunQorvat({"run", "transfer", "--config", config, "--normal-rates", "25,14,7",
                                         "--normal-to", "10", "--log", Path("night.log")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> check{"check", "--before", snapshot, "--config", config, "--journal",
                                         Path("night.log"), "--out"};

    auto holds = check;
    holds.push_back(Path("holds.html"));
    ASSERT_EQ(RunQorvat(holds).exitCode, 0);
    const std::string heldText = PrintedText(Path("holds.html"));
    EXPECT_NE(heldText.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos) << heldText;
    EXPECT_EQ(heldText.find("ΔΙΑΦΟΡΑ"), std::string::npos) << heldText;

    // One document put back under the category in use after the transfer.
    RunClient(kDatabase, "update DocHdSal set TaxCat = 0 where AA = 1002");
    auto differs = check;
    differs.push_back(Path("differs.html"));
    ASSERT_EQ(RunQorvat(differs).exitCode, 1);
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
