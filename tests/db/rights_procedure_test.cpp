// The rights gate of the three entry methods on the stand-in session: a user
// without the rights reads the refusal, no dialog opens and nothing reaches
// the server.
#include <gtest/gtest.h>

#include "procedure_rig.h"
#include "table_rows.h"

namespace qor::dbtest {
namespace {

enum class Entry { ERPDoActions, NewVATApply, UpdateVATCateg };

// The rows lower one value at a time: isAdmin 0 with level 503, or isAdmin -1 with level 502. Keep
// it so, or a refusal no longer tells which of the two caused it.
struct RightsCase {
    std::string name;
    Entry entry;
    int16_t isAdmin;
    int32_t sessionLevel;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RightsCase.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class RightsRefusal : public ProcedureTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsRefusal, ShowsTheRefusalAndChangesNothing) {
    const RightsCase& c = GetParam();
    Reconnect([&](standin::StandinConfig& config) {
        config.isAdmin = c.isAdmin;
        config.sessionLevel = c.sessionLevel;
        // Two keys are selected, so an empty selection cannot be what stops the item change.
        config.selectedKeys = "1,101";
        config.selectedCount = 2;
    });
    const auto before = DumpHostTables(*Connect());
    // Read after the reconnect and the dump, so the difference taken below covers the entry call
    // alone.
    const int64_t roundTrips = session->RoundTrips();

    // No dialog script is queued: a dialog that opened would fail the call.
    int32_t result = -1;
    switch (c.entry) {
        case Entry::ERPDoActions: result = rig.entry.ERPDoActions(session); break;
        case Entry::NewVATApply: result = rig.entry.NewVATApply(session); break;
        case Entry::UpdateVATCateg: result = rig.entry.UpdateVATCateg(session, session->Selection(), nullptr); break;
    }

    // The result started at -1, so a 0 here was returned by the entry method.
    EXPECT_EQ(result, 0);
    // The whole list is compared: a second message fails the test as much as a missing one.
    EXPECT_EQ(MessageLines(),
              std::vector<std::string>{Line(
                  "Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.",
                  "QorSwitchTAXCategory", 0)});
    EXPECT_EQ(rig.entry.m_Session, session);
    EXPECT_EQ(session->RoundTrips(), roundTrips);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(session->InUnitOfWork());
    const auto after = DumpHostTables(*Connect());
    // Only tables present before the call are compared, and at() throws if one of them has gone.
    for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table << " changed";
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Users, RightsRefusal,
    ::testing::Values(RightsCase{"RestoreNotAdministrator", Entry::ERPDoActions, 0, 503},
                      RightsCase{"NewRatesNotAdministrator", Entry::NewVATApply, 0, 503},
                      RightsCase{"ItemsNotAdministrator", Entry::UpdateVATCateg, 0, 503},
                      RightsCase{"NewRatesAdministratorAtLevel502", Entry::NewVATApply, -1, 502},
                      RightsCase{"ItemsAdministratorAtLevel502", Entry::UpdateVATCateg, -1, 502}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
