#include <gtest/gtest.h>

#include "dialogs/rate_rules.h"

namespace qor::dialogs {
namespace {

struct RateCase {
    const char* text;
    RateVerdict verdict;
    double value;  // when Empty or Accepted
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class RateText : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateText, IsJudgedAsExpected) {
    const RateCase& c = GetParam();
    const RateReading reading = ReadVatRate(c.text);
    EXPECT_EQ(reading.verdict, c.verdict);
    if (c.verdict != RateVerdict::Refused) {
        EXPECT_DOUBLE_EQ(reading.value, c.value);
    }
}

constexpr RateVerdict kEmpty = RateVerdict::Empty;
constexpr RateVerdict kOk = RateVerdict::Accepted;
constexpr RateVerdict kNo = RateVerdict::Refused;

INSTANTIATE_TEST_SUITE_P(
    Texts, RateText,
    ::testing::Values(
        RateCase{"", kEmpty, 0}, RateCase{"23", kOk, 23}, RateCase{"1,5", kOk, 1.5}, RateCase{"1.5", kOk, 1.5},
        RateCase{"13%", kOk, 13}, RateCase{"1,2,3", kOk, 1.2}, RateCase{"1.5.7", kOk, 1.5},
        RateCase{"1,5.0", kNo, 0}, RateCase{"0", kNo, 0}, RateCase{"0,0", kNo, 0}, RateCase{"-5", kNo, 0},
        RateCase{"abc", kNo, 0}, RateCase{" ", kNo, 0}, RateCase{"100", kOk, 100}, RateCase{"100,0", kOk, 100},
        RateCase{"100.01", kNo, 0}, RateCase{"0.01", kOk, 0.01}, RateCase{"12abc", kOk, 12},
        // Blanks, tabs and line feeds are skipped anywhere, not only in front.
        RateCase{" 2 3 ", kOk, 23}, RateCase{"\t6,\n5", kOk, 6.5}, RateCase{"+ 9", kOk, 9},
        RateCase{",5", kOk, 0.5}, RateCase{"5,", kOk, 5}, RateCase{".", kNo, 0}, RateCase{"+", kNo, 0},
        // A second sign or a sign after the digits ends the number.
        RateCase{"--5", kNo, 0}, RateCase{"5-3", kOk, 5},
        // No exponent: the number ends at the E.
        RateCase{"1E2", kOk, 1}, RateCase{"2e-1", kOk, 2},
        // A carriage return is not skipped: it ends the number.
        RateCase{"\r5", kNo, 0},
        // Too large to represent, or beyond 100.
        RateCase{"1" "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000",
                 kNo, 0},
        RateCase{"101", kNo, 0}, RateCase{"Ε5", kNo, 0}));

}  // namespace
}  // namespace qor::dialogs
