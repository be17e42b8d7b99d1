// The question before a run: which answers go on, what a run without a
// terminal needs, and what the person is shown; and the escaping of texts
// from outside that every command prints.
#include <gtest/gtest.h>

#include <sstream>

#include "base/terminal_text.h"
#include "procedure/confirmation.h"

namespace qor::qorvat {
namespace {

// Blanks and a carriage return around the word are ignored, and Greek counts with or without the
// accent on the iota. What is left must match a whole word, so "yess", "ye" and "y y" do not go
// on.
TEST(QorvatQuestion, OnlyAYesInEitherLanguageAndCaseGoesOn) {
    for (const char* yes : {"Ναι", "ναι", "ΝΑΙ", "ναί", "ΝΑΊ", "ν", "Ν", "yes", "YES", "Yes", "y", "Y", "  y \r"})
        EXPECT_TRUE(IsYesAnswer(yes)) << yes;
    // The last two look like a yes and are none: one has an escape sequence before the y, the
    // other joins a Greek ν to a Latin a. An empty line is a no as well.
    for (const char* no : {"", "n", "no", "όχι", "Ο", "yess", "ye", "ναιι", "y y", "1", "\x1b[Ay", "νa"})
        EXPECT_FALSE(IsYesAnswer(no)) << no;
}

TEST(QorvatQuestion, WithoutATerminalOnlyYesLetsARunGoOn) {
    // An empty text means that nothing is missing. Either flag alone is enough; with neither, the
    // text tells the caller about --yes.
    EXPECT_EQ(MissingConsent(true, false), "");
    EXPECT_EQ(MissingConsent(false, true), "");
    EXPECT_NE(MissingConsent(false, false).find("--yes"), std::string::npos);
}

TEST(QorvatQuestion, ShowsWhatWillBeDoneThenAsksAndReadsOneLine) {
    struct Case {
        bool yes;
        std::optional<std::string> typed;
        bool goesOn;
        bool asked;
    };
    // No line at all, as at the end of the input, counts as a no. In the last case yes was given
    // beforehand, so the question is neither printed nor read.
    for (const Case& c : {Case{false, "ν", true, true}, Case{false, "όχι", false, true},
                          Case{false, std::nullopt, false, true}, Case{true, std::nullopt, true, false}}) {
        std::ostringstream out;
        int reads = 0;
        // The reader stands in for the terminal and counts its calls, which shows that Ask reads
        // exactly one line when it asks and none when it does not.
        Confirmation confirmation(c.yes, out, [&] {
            ++reads;
            return c.typed;
        });
        EXPECT_EQ(confirmation.Ask("the transfer will change:\n"), c.goesOn);
        // rfind with position 0 can match only at the start, so the summary must come first, even
        // when no question follows.
        EXPECT_EQ(out.str().rfind("the transfer will change:\n", 0), 0u) << out.str();
        EXPECT_EQ(out.str().find("Να ξεκινήσει η εκτέλεση;") != std::string::npos, c.asked) << out.str();
        EXPECT_EQ(reads, c.asked ? 1 : 0);
    }
}

TEST(QorvatQuestion, TakesTheYesWordsOutOfALineForAnotherParser) {
    const char* argv[] = {"run", "undo", "--yes", "--run", "3"};
    const ConsentWords words = TakeYes(5, argv);
    EXPECT_TRUE(words.yes);
    ASSERT_EQ(words.rest.size(), 4u);
    EXPECT_EQ(std::string(words.rest[2]), "--run");
    // With a count of 2 the parser sees just "run undo"; the --yes behind it in the array must not
    // be read.
    EXPECT_FALSE(TakeYes(2, argv).yes);
}

TEST(QorvatTerminalText, ControlsAreEscapedAndBrokenUtf8Replaced) {
    struct Case {
        std::string in, out;
    };
    // Each byte that cannot belong to a valid sequence gives one replacement character: two for
    // the overlong C0 AF, three for the surrogate ED A0 80. Some literals are split because a hex
    // escape would otherwise swallow the digits after it.
    for (const Case& c : {
             Case{"Παλαιοί συντελεστές", "Παλαιοί συντελεστές"},
             Case{"red\x1b[31m", "red\\u001b[31m"},
             Case{"two\r\nlines", "two lines"},
             Case{"bell\a", "bell\\u0007"},
             Case{"c1 \xC2\x9B" "2J", "c1 \\u009b2J"},
             Case{"rtl \xE2\x80\xAE" "txt", "rtl \\u202etxt"},
             Case{"iso \xE2\x81\xA6", "iso \\u2066"},
             Case{"latin1 caf\xE9!", "latin1 caf\xEF\xBF\xBD!"},
             Case{"cut \xCE", "cut \xEF\xBF\xBD"},
             Case{"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
         })
        EXPECT_EQ(TerminalText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qor::qorvat
