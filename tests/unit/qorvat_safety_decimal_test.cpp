// Rates as decimal text: canonical forms, rounding to a column's scale as a
// server stores a bound value, and the comparison that a tolerance made
// blind to a thousandth.
#include <gtest/gtest.h>

#include "safety/snapshot/decimal_text.h"

namespace qor::qorvat::safety {
namespace {

TEST(DecimalText, TheCanonicalFormDropsOnlyWhatAddsNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"24", "24"},       {"24.000", "24"},   {"-012.50", "-12.5"}, {"+6.5", "6.5"},
        {"-0.00", "0"},     {".5", "0.5"},      {"7.", "7"},          {"0.0040", "0.004"},
        {"1234567890123456789.123456789", "1234567890123456789.123456789"},
    };
    for (const auto& [text, canonical] : cases) EXPECT_EQ(CanonicalDecimal(text), canonical) << text;
    for (const char* bad : {"", "-", ".", "1e3", " 24", "24 ", "2.4.0", "24,5", "0x10", "nan"})
        EXPECT_EQ(CanonicalDecimal(bad), std::nullopt) << bad;
}

TEST(DecimalText, RoundsHalfAwayFromZeroToTheColumnsScale) {
    struct Case {
        const char* text;
        int scale;
        const char* rounded;
    };
    const Case cases[] = {
        {"23.456", 2, "23.46"}, {"23.454", 2, "23.45"}, {"-23.455", 2, "-23.46"}, {"0.995", 2, "1"},
        {"99.9996", 3, "100"},  {"6.5", 0, "7"},        {"0.4", 0, "0"},          {"-0.004", 2, "0"},
        {"24", 3, "24"},        {"24.004", 3, "24.004"},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundedToScale(c.text, c.scale), c.rounded) << c.text << " at " << c.scale;
    EXPECT_EQ(RoundedToScale("24", -1), std::nullopt);
    EXPECT_EQ(RoundedToScale("1e2", 2), std::nullopt);
}

TEST(DecimalText, ARateIsTheBoundRateAtTheColumnsScaleAndNoOther) {
    struct Case {
        Cell expected, found;
        std::optional<int> scale;
        bool same;
    };
    const Case cases[] = {
        // Three decimals: a thousandth is a change, which a tolerance of 0.005 let through.
        {"24", "24.004", 3, false},
        {"24", "24.000", 3, true},
        {"23.456", "23.46", 2, true},
        {"23.456", "23.45", 2, false},
        // Without a scale (a float column, or rows from a file) the decimals as they stand.
        {"24", "24.00", std::nullopt, true},
        {"24", "24.001", std::nullopt, false},
        {std::nullopt, std::nullopt, 2, true},
        {"24", std::nullopt, 2, false},
        {"24", "abc", 2, false},
        // A scale the value contradicts is the driver's error: the value as it stands.
        {"6.5", "6.5", 0, true},
        {"6.5", "7", 0, true},
        {"6.5", "6.4", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameRateText(c.expected, c.found, c.scale), c.same)
            << c.expected.value_or("NULL") << " / " << c.found.value_or("NULL");
}

}  // namespace
}  // namespace qor::qorvat::safety
