// A site whose rates have three decimals: the check reads each rate as the
// server's decimal text and sets it beside the run's bound rate at the
// column's scale, so a rate changed by a thousandth after the run is a
// difference, not a rounding the old tolerance of 0.005 let through.
#include <gtest/gtest.h>

#include <string>

#include "undo_rig.h"

namespace qor::dbtest {
namespace {

// A rate changed by hand after the run, and what the check's text must show of it.
struct HandChange {
    std::string name, statement, shown;
};

void PrintTo(const HandChange& c, std::ostream* os) { *os << c.name; }

class RatesWithThreeDecimals : public UndoRig, public ::testing::WithParamInterface<HandChange> {};

TEST_P(RatesWithThreeDecimals, AThousandthChangedAfterTheRunDiffers) {
    Sql("alter table InvVat modify VATVal decimal(6,3) not null");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const ProcessResult clean = Check(run);
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;

    Sql(GetParam().statement);
    const ProcessResult check = Check(run);
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(GetParam().shown), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatesWithThreeDecimals,
    ::testing::Values(
        // The run set category 0's high rate to 23.
        HandChange{"ARateTheRunSet", "update InvVat set VATVal = 23.004 where TaxCat = 0 and VATCtgr = 0",
                   "rate of category 0 Κανονικό καθεστώς, VAT category 0 Κανονικός: 23 expected, 23.004 found"},
        // Category 5 the run left as it was.
        HandChange{"ARateTheRunLeft", "update InvVat set VATVal = 24.996 where TaxCat = 5 and VATCtgr = 0",
                   "24.996"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
