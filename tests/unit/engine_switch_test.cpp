#include <gtest/gtest.h>

#include "addin/clsMain.h"
#include "engine/category_switch.h"
#include "engine/error_contexts.h"
#include "engine/statuses.h"
#include "support/recording_host.h"

namespace qor {
namespace {

using testing::RecordingHost;

const char* const kTables[][2] = {{"InvVat", "TaxCat"},   {"Client", "TaxCat"},      {"Supplier", "TaxCat"},
                                  {"HistDocHdSal", "TaxCat"}, {"InvPrC", "TaxCat"},  {"DocHdSal", "TaxCat"},
                                  {"APMdlAcs", "TaxCategory"}, {"DocHdPur", "TaxCat"}};

TEST(ExecuteSwitch, RestorePresetRunsSixteenStatementsInTableOrder) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    const int32_t status = engine::ExecuteSwitch({5, 0, 0, 10}, *locked, error);
    EXPECT_EQ(status, 0);
    std::vector<std::string> expected;
    for (const auto& t : kTables) {
        const std::string table = t[0], column = t[1];
        expected.push_back("update " + table + " set " + column + " = 10 where " + column + " = 0");
        expected.push_back("update " + table + " set " + column + " = 0 where " + column + " = 5");
    }
    EXPECT_EQ(host.sqlTexts(), expected);
    EXPECT_EQ(host.sqlTexts()[0], "update InvVat set TaxCat = 10 where TaxCat = 0");
    EXPECT_EQ(host.sqlTexts()[13], "update APMdlAcs set TaxCategory = 0 where TaxCategory = 5");
    EXPECT_EQ(error, engine::context::kDocHdPur);
    for (const auto& s : host.statements) EXPECT_TRUE(s.parameters.isNull());
}

}  // namespace
}  // namespace qor
