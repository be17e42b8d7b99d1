/*
 * Tests both directions of number text under a user's marks: ParseUserNumber from text to an
 * optional double, FormatGeneralNumber from a double back to text. The parse cases share one
 * parameterized test that compares optionals, so a refused text is an expected result just as a
 * number is. The format cases are a table inside one test, since they need no more than an
 * equality check for each row.
 */
#include <gtest/gtest.h>

#include <optional>

#include "settings/number_text.h"

namespace qor::settings {
namespace {

// The decimal mark comes first and the grouping mark second, so "1.234,5" under kGreek and
// "1,234.5" under kEnglish both mean 1234.5.
constexpr NumberFormat kGreek{',', '.'};
constexpr NumberFormat kEnglish{'.', ','};

struct ParseCase {
    const char* text;
    NumberFormat format;
    std::optional<double> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << "'" << c.text << "' decimal '" << c.format.decimalSeparator << "'";
}

class UserNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UserNumber, ParsesInTheUsersFormat) {
    const ParseCase& c = GetParam();
    const std::optional<double> value = ParseUserNumber(c.text, c.format);
    // ASSERT leaves the test when only one side holds a number, so *c.expected below is read only
    // when both do.
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *c.expected);
    }
}

// Groups after the first must have three digits: "12.345.678" is 12345678, while "1.234.5" ends in
// a group of one. Either side of the decimal mark may be empty, as in ",5" and "5,", but not both.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserNumber,
    ::testing::Values(ParseCase{"6,5", kGreek, 6.5}, ParseCase{"6.5", kEnglish, 6.5}, ParseCase{"23", kGreek, 23},
                      ParseCase{"-1,25", kGreek, -1.25}, ParseCase{"+4", kGreek, 4},
                      ParseCase{"1.234,5", kGreek, 1234.5}, ParseCase{"12.345.678", kGreek, 12345678},
                      ParseCase{"1,234.5", kEnglish, 1234.5}, ParseCase{",5", kGreek, 0.5},
                      ParseCase{"5,", kGreek, 5},
                      // Where the comma is the decimal mark, "6.5" is a malformed grouping, not 65.
                      ParseCase{"6.5", kGreek, std::nullopt}, ParseCase{"1.23", kGreek, std::nullopt},
                      ParseCase{"1234.567", kGreek, std::nullopt}, ParseCase{".123", kGreek, std::nullopt},
                      ParseCase{"1..234", kGreek, std::nullopt}, ParseCase{"1.234.5", kGreek, std::nullopt},
                      ParseCase{"6,5", kEnglish, std::nullopt}, ParseCase{"abc", kGreek, std::nullopt},
                      ParseCase{"12abc", kGreek, std::nullopt}, ParseCase{"1 2", kGreek, std::nullopt},
                      ParseCase{"", kGreek, std::nullopt}, ParseCase{",", kGreek, std::nullopt},
                      ParseCase{"-", kGreek, std::nullopt}, ParseCase{"1E2", kGreek, std::nullopt},
                      ParseCase{"6,5,1", kGreek, std::nullopt}));

TEST(UserNumber, TooLargeToRepresentIsNotANumber) {
    // Four hundred nines lie beyond the largest double, about 1.8e308. The answer must be no
    // value, not infinity.
    EXPECT_FALSE(ParseUserNumber(std::string(400, '9'), kGreek).has_value());
}

TEST(GeneralNumber, ShowsFifteenSignificantDigitsWithTheUsersMark) {
    // The sum 0.1 + 0.2 is stored as slightly more than 0.3, and rounding to fifteen digits hides
    // that. For 1.23456789012345678e20 the digits kept are 123456789012346, and six zeros fill up
    // the places.
    const struct {
        double value;
        NumberFormat format;
        std::string shown;
    } cases[] = {
        {6.5, kGreek, "6,5"},       {6.5, kEnglish, "6.5"},         {23, kGreek, "23"},
        {100, kGreek, "100"},       {1234567, kGreek, "1234567"},   {0.1 + 0.2, kGreek, "0,3"},
        {1.0 / 3, kGreek, "0,333333333333333"}, {150, kEnglish, "150"}, {12.50, kGreek, "12,5"},
        // Written out in full, never with an exponent.
        {0.00001, kGreek, "0,00001"},   {1e15, kGreek, "1000000000000000"},
        {1.5e-7, kEnglish, "0.00000015"}, {1.23456789012345678e20, kGreek, "123456789012346000000"},
        {-0.0025, kGreek, "-0,0025"},   {-0.0, kGreek, "0"},             {0, kEnglish, "0"},
        {1e-200, kGreek, "0," + std::string(199, '0') + "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneralNumber(c.value, c.format), c.shown) << c.value;
}

}  // namespace
}  // namespace qor::settings
