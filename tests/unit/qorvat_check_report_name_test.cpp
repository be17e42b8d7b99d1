// The name a check gives its report when --out does not: beside the
// snapshot, told apart by the run and the minute of the check, in a form
// that every file system the product runs on accepts.
#include <gtest/gtest.h>

#include <chrono>

#include "safety/commands/safety_arguments.h"

namespace qor::qorvat::safety {
namespace {

using namespace std::chrono;

TEST(CheckReportName, IsTheMinuteOfTheCheckInUtc) {
    struct Case {
        sys_seconds when;
        const char* name;
    };
    const Case cases[]{
        {sys_days{2026y / 12 / 26} + 3h + 14min + 59s, "2026-12-26T0314Z"},
        {sys_days{2026y / 12 / 31} + 23h + 59min + 59s, "2026-12-31T2359Z"},
        {sys_days{2027y / 1 / 1}, "2027-01-01T0000Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportNameTime(c.when), c.name);
}

TEST(CheckReportName, CarriesTheRunBesideTheSnapshotUnlessOutNamesIt) {
    CheckRequest request;
    request.before = "/night/before.json";
    EXPECT_EQ(CheckReportPath(request, 3, "2026-12-26T0314Z"), "/night/before.run-3.2026-12-26T0314Z.check.html");
    // A name Windows would refuse has no ':' in it.
    EXPECT_EQ(CheckReportPath(request, 3, ReportNameTime(system_clock::now())).find(':'), std::string::npos);
    request.out = "filed.html";
    EXPECT_EQ(CheckReportPath(request, 3, "2026-12-26T0314Z"), "filed.html");
}

}  // namespace
}  // namespace qor::qorvat::safety
