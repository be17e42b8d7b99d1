// The e-books codes as shipped and as an administrator edits them: keyed by
// regime and rate, a rate without a code left without one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "safety/report/ebooks_codes.h"

namespace qor::qorvat::safety {
namespace {

EbooksCodes Shipped() { return LoadEbooksCodes(std::string(QOR_SOURCE_DIR) + "/tools/qorvat/ebooks_vat_codes.csv"); }

TEST(SafetyEbooksCodes, TheShippedRowsExactly) {
    std::vector<std::string> rows;
    for (const EbooksCode& c : Shipped()) {
        std::ostringstream row;
        row << c.regime << " " << c.rate << " " << c.code;
        rows.push_back(row.str());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"normal 24 1", "normal 13 2", "normal 6 3", "reduced 17 4", "reduced 9 5",
                                              "reduced 4 6", "any 0 7"}));
}

TEST(SafetyEbooksCodes, ByRegimeAndRate) {
    const EbooksCodes shipped = Shipped();
    EXPECT_EQ(CodeFor(shipped, "reduced", 4), "6");
    EXPECT_EQ(CodeFor(shipped, "normal", 4), std::nullopt);  // 4 % is a reduced rate
    EXPECT_EQ(CodeFor(shipped, "normal", 0), "7");
    EXPECT_EQ(CodeFor(shipped, "normal", 24.0), "1");
    EXPECT_EQ(CodeFor(shipped, "normal", 25), std::nullopt);  // a new rate before the authority's code
    EXPECT_EQ(CodeFor(shipped, "", 17), "4");                 // one code under any regime
    // The administrator maps 4 % under article 31 and records without VAT.
    const EbooksCodes edited = ParseEbooksCodes("normal,4,10\nnormal,0,8\n" "reduced,4,6\nany,0,7\n");
    EXPECT_EQ(CodeFor(edited, "normal", 4), "10");
    EXPECT_EQ(CodeFor(edited, "reduced", 4), "6");
    EXPECT_EQ(CodeFor(edited, "", 4), std::nullopt);  // two codes, no regime to tell them apart
    EXPECT_EQ(CodeFor(edited, "normal", 0), "8");
    EXPECT_EQ(CodeFor(edited, "reduced", 0), "7");
}

TEST(SafetyEbooksCodes, ALineThatIsNoRowIsNamed) {
    for (const auto& [text, word] : std::vector<std::pair<std::string, std::string>>{
             {"normal,24\n", "line 1"},
             {"# note\nspecial,24,1\n", "line 2"},
             {"normal,24%,1\n", "percentage"},
             {"normal,24,1\nnormal,24.00,9\n", "already"},
             {"normal,6,5,\n", "regime,rate,code"},
             {"normal,6,\n", "code"},
             {"normal,101,1\n", "percentage"}}) {
        try {
            ParseEbooksCodes(text);
            ADD_FAILURE() << "taken: " << text;
        } catch (const std::runtime_error& why) {
            EXPECT_NE(std::string(why.what()).find(word), std::string::npos) << why.what();
        }
    }
    EXPECT_EQ(ParseEbooksCodes("\xEF\xBB\xBFnormal, 24 , 1\r\n").size(), 1u);
}

}  // namespace
}  // namespace qor::qorvat::safety
