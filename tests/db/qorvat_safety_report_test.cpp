// The check's report in a real browser: headless Chromium prints the page to
// PDF as an accountant would, and the PDF's text carries the verdict and
// every marked difference. The page itself stays one file: no script and
// nothing fetched from anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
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

    // The report as headless Chromium prints it, read back by pdftotext;
    // the PDF stays beside the page.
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
        // QOR_KEEP_REPORTS names a folder that keeps the printed reports,
        // for the screenshots of the documentation.
        if (const char* keep = std::getenv("QOR_KEEP_REPORTS"))
            std::filesystem::copy_file(pdf, std::filesystem::path(keep) / std::filesystem::path(pdf).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        return ReadWholeFile(text);
    }

    std::string PdfInfo(const std::string& pdf) {
        const std::string info = pdf + ".info";
        EXPECT_EQ(std::system(("pdfinfo " + ShellQuote(pdf) + " >" + ShellQuote(info)).c_str()), 0);
        return ReadWholeFile(info);
    }

    // The snapshot, then a transfer recorded in the same journal.
    void SnapshotAndTransfer() {
        ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
        const ProcessResult run = RunQorvat(RunWords({"run", "transfer", "--normal-rates", "25,14,7", "--normal-to", "10"}));
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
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
    ASSERT_NO_FATAL_FAILURE(SnapshotAndTransfer());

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
    // it has: counted in the list under the verdict, by its key in its table.
    const std::size_t run = text.find("Η εκτέλεση");
    EXPECT_EQ(LinesWith(text.substr(0, run), {"ΔΙΑΦΟΡΑ Παραστατικά πωλήσεων, αναμένεται 10 Παλαιοί συντελεστές κανονικού"})
                  .size(),
              1u)
        << text;
    EXPECT_TRUE(LinesWith(text.substr(0, run), {"1002"}).empty()) << text;
    EXPECT_EQ(LinesWith(text, {"ΔΙΑΦΟΡΑ", "1002", "10 Παλαιοί συντελεστές κανονικού", "0 Κανονικό καθεστώς",
                               "άλλη κατηγορία"})
                  .size(),
              1u)
        << text;
    EXPECT_FALSE(LinesWith(text, {"Παραστατικά πωλήσεων", "ΔΙΑΦΟΡΑ"}).empty()) << text;
}

// The pages of a report too long for one, as a printer leaves them.
std::vector<std::string> Pages(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t at = 0;
    for (std::size_t end = text.find('\f'); end != std::string::npos; at = end + 1, end = text.find('\f', at))
        pages.push_back(text.substr(at, end - at));
    if (text.find_first_not_of(" \n", at) != std::string::npos) pages.push_back(text.substr(at));
    return pages;
}

// The page's last lines of text but its foot, the line the printer puts on every page.
std::vector<std::string> LastLinesAboveTheFoot(const std::string& page, std::size_t count) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(' ') != std::string::npos && line.find("Σελίδα ") == std::string::npos)
            lines.push_back(line);
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

TEST_F(CheckReportInABrowser, ALongReportPrintsOnA4WithItsFootAndTableHeadsOnEveryPage) {
    RunClient(kDatabase, "insert into Client (AA, Code, Name, TaxCat) select 5000 + seq, concat('Π', seq), "
                         "concat('Πελάτης ', seq), 0 from seq_1_to_240");
    ASSERT_NO_FATAL_FAILURE(SnapshotAndTransfer());
    // Every client of the snapshot moved by hand after the run.
    RunClient(kDatabase, "update Client set TaxCat = 3 where AA > 5000");
    ASSERT_EQ(RunQorvat(CheckWords({"--out", Path("long.html")})).exitCode, 1);
    const std::string text = PrintedText(Path("long.html"));
    const std::string info = PdfInfo(Path("long.html.pdf"));
    // A4 is 595.28 × 841.89 points; Chromium's PDF rounds it within a point.
    double width = 0, height = 0;
    const std::size_t size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, 595.28, 1.0) << info;
    EXPECT_NEAR(height, 841.89, 1.0) << info;

    const std::vector<std::string> pages = Pages(text);
    ASSERT_GE(pages.size(), 3u) << text;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(pages.size()) + "\n")))
        << pages.size() << "\n" << info;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string page = std::to_string(i + 1);
        // The foot: its number, the run and the verdict, in one line.
        EXPECT_EQ(LinesWith(pages[i], {"Σελίδα " + page + " από " + std::to_string(pages.size()),
                                       "Έλεγχος της εκτέλεσης αρ. ", "ΒΡΕΘΗΚΑΝ ΔΙΑΦΟΡΕΣ"})
                      .size(),
                  1u)
            << "page " << page << ":\n" << pages[i];
        // A head is never the last thing on a page: a row of its table follows it there.
        for (const std::string& line : LastLinesAboveTheFoot(pages[i], 1))
            for (const char* head : {"Κλειδί", "Φορολογική κατηγορία", "Κατηγορία  "})
                EXPECT_EQ(line.find(head), std::string::npos) << "page " << page << " ends in a head:\n" << pages[i];
    }
    // The clients' rows run over several pages; the head of their table
    // comes back on each page after the first of them.
    std::size_t withRows = 0;
    for (const std::string& page : pages) {
        if (LinesWith(page, {"ΔΙΑΦΟΡΑ", "άλλη κατηγορία"}).empty()) continue;
        ++withRows;
        EXPECT_EQ(LinesWith(page, {"Κλειδί", "Αναμένεται", "Βρέθηκε", "Τι διαφέρει", "Έλεγχος"}).size(), 1u) << page;
    }
    EXPECT_GE(withRows, 2u) << text;
}

}  // namespace
}  // namespace qor::dbtest
