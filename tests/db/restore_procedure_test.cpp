// ERPDoActions from the entry method to the committed rows: the restore
// dialog's preset on the headless forms, the switch in one unit of work on
// the stand-in session, a failing table rolling every table back, and the
// refused transit category opening nothing at all.
#include <gtest/gtest.h>

#include "procedure_rig.h"
#include "table_rows.h"
#include "demo/changeover/changeover_check.h"

namespace qor::dbtest {
namespace {

using headless::HeadlessForm;

const std::string kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
const std::string kConfirmation = Line(
    "Προσοχή. Κατά την εκτέλεση του utility δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να εκτελεστεί η διαδικασία;",
    kRunTitle, 4);
const std::string kSuccess = Line("Η μετατροπή ολοκληρώθηκε επιτυχώς", kRunTitle, 0);

using Selections = std::array<int, 3>;  // IDC_NEW_NORMAL, IDC_OLD_NORMAL, IDC_TRANSIT

// Returns the selections as new, old, transit. The tests compare these list positions directly
// with category codes, so the preset {5, 0, 10} means new 5, old 0 and transit 10.
Selections SelectionsOf(HeadlessForm& f) {
    return {f.control("IDC_NEW_NORMAL").ListIndex(), f.control("IDC_OLD_NORMAL").ListIndex(),
            f.control("IDC_TRANSIT").ListIndex()};
}

// The rows the switch must leave: every code renamed by the map, the rest as it was.
tools::Snapshot Switched(tools::Snapshot s, const std::map<int64_t, int64_t>& renamed) {
    // Each code is looked up once, from its original value. With {0 to 10, 5 to 0}, a row of
    // category 5 ends as 0 and isn't carried on to 10; a code absent from the map keeps its value.
    const auto rename = [&](int64_t cat) {
        const auto it = renamed.find(cat);
        return it == renamed.end() ? cat : it->second;
    };
    for (auto& [table, rows] : s.categoryByKey)
        for (auto& [key, cat] : rows) cat = rename(cat);
    // Here the category is the key, so the entries are rebuilt in an empty container. Renaming
    // inside the one being walked could let the entry moved from 5 to 0 overwrite the original 0
    // before it reached 10.
    decltype(s.rates) rates;
    for (auto& [cat, r] : s.rates) rates[rename(cat)] = r;
    decltype(s.accounts) accounts;
    for (auto& [cat, a] : s.accounts) accounts[rename(cat)] = a;
    s.rates = std::move(rates);
    s.accounts = std::move(accounts);
    return s;
}

// Tables the switch does not write.
std::vector<std::vector<std::string>> Unwritten(standin::StandinSession& s) {
    // The fixed order by makes the dumps comparable as plain vectors, since SQL promises no row
    // order without it.
    return {Rows(s, "select * from DocParam order by Code"), Rows(s, "select * from material order by aa"),
            Rows(s, "select * from IntRate order by AA")};
}

class RestoreProcedure : public ProcedureTest {
protected:
    // Εκτέλεση with the dialog's preset, or with the selections changed first.
    void Run(const std::function<void(HeadlessForm&)>& choose = [](HeadlessForm&) {}) {
        // The handler has to be registered before ERPDoActions is called, because the dialog is
        // shown and answered within that call.
        rig.forms.WhenShown("IDD_MAINFORM", [&](HeadlessForm& f) {
            EXPECT_EQ(SelectionsOf(f), (Selections{5, 0, 10}));
            choose(f);
            // Taken after choose, so the later comparison is against what the test selected and
            // not against the preset.
            const Selections chosen = SelectionsOf(f);
            EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
            EXPECT_TRUE(f.Visible()) << "the dialog stays open after a run";
            EXPECT_EQ(SelectionsOf(f), chosen) << "the user's selections remain";
            f.UserClick("ID_CANCEL");
        });
        // Zero is expected on every path that uses Run: the committed switch, the failing
        // statement and the refused transit. None of them may leave a unit of work open on the
        // session.
        EXPECT_EQ(rig.entry.ERPDoActions(session), 0);
        EXPECT_FALSE(session->InUnitOfWork());
    }
};

TEST_F(RestoreProcedure, ThePresetSwitchesTheCategoriesAndCommits) {
    const tools::Snapshot before = tools::TakeSnapshot(*session);
    for (const auto& [table, rows] : before.categoryByKey) {
        std::set<int64_t> cats;
        for (const auto& [key, cat] : rows) cats.insert(cat);
        // A table without rows in both categories would match the expected result without proving
        // that both renames reached it.
        ASSERT_TRUE(cats.count(0) && cats.count(5)) << table << " needs rows of categories 0 and 5";
    }
    const auto unwritten = Unwritten(*session);

    Run();

    EXPECT_TRUE(Failed().empty());
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kConfirmation, kSuccess}));
    // A second connection reads the result, so changes left uncommitted on the first session don't
    // pass as a finished switch.
    auto fresh = Connect();
    // Old category 0 goes to transit 10 and new category 5 takes its place at 0. The two moves
    // depend on order: if 5 became 0 first, those rows would also match the move from 0 to 10.
    const tools::Snapshot after = tools::TakeSnapshot(*fresh), expected = Switched(before, {{0, 10}, {5, 0}});
    EXPECT_EQ(after.categoryByKey, expected.categoryByKey);
    EXPECT_EQ(after.rates, expected.rates);
    EXPECT_EQ(after.accounts, expected.accounts);
    EXPECT_EQ(Unwritten(*fresh), unwritten);
}

// One armed failure and its expected traces: table, oldCat and newCat select the update that must
// fail, failingSql is its exact text, and context is the start of the message, leading space
// included.
struct SwitchFault {
    std::string name;
    std::string table;
    std::string oldCat;
    int newCat;
    std::string failingSql;
    std::string context;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SwitchFault& c, std::ostream* os) { *os << c.name; }

class RestoreProcedureFault : public RestoreProcedure, public ::testing::WithParamInterface<SwitchFault> {};

TEST_P(RestoreProcedureFault, RollsBackEveryTableAndShowsTheFailingTable) {
    const SwitchFault& fault = GetParam();
    // A fatal assertion inside a helper only returns from that helper, so the macro is needed to
    // stop the test when the fault could not be armed.
    ASSERT_NO_FATAL_FAILURE(ArmFault(fault.table, 'U', fault.oldCat, fault.newCat));
    const auto before = DumpHostTables(*Connect());

    Run();

    const auto failed = Failed();
    // Fatal because failed[0] is read next.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].sql, fault.failingSql);
    EXPECT_EQ(ran.back().sql, fault.failingSql) << "nothing runs after the failure";
    // The number in brackets comes from the status recorded for the failed statement, so the test
    // ties the message to that failure without fixing a particular code.
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{
                  kConfirmation, Line(fault.context + "κανονική. (" + std::to_string(failed[0].status) + ")",
                                      "QorSwitchTAXCategory", 0)}));
    const auto after = DumpHostTables(*Connect());
    for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table << " changed";
}

// The second case fails on the move from 5 to 0, which comes after the move from 0 to 10, so the
// rollback has earlier updates to undo.
INSTANTIATE_TEST_SUITE_P(
    Tables, RestoreProcedureFault,
    ::testing::Values(SwitchFault{"Client", "Client", "0", 10, "update Client set TaxCat = 10 where TaxCat = 0",
                                  " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία "},
                      SwitchFault{"LastStatement", "DocHdPur", "5", 0, "update DocHdPur set TaxCat = 0 where TaxCat = 5",
                                  " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία "}),
    [](const auto& info) { return info.param.name; });

// A transit category equal to one of the two others would merge two
// categories for good: refused before the confirmation, with nothing sent
// to the server.
TEST_F(RestoreProcedure, ATransitEqualToTheNewOrOldCategoryIsRefusedWithoutAUnitOfWork) {
    const auto before = DumpHostTables(*Connect());
    // With the preset left in place, 5 collides with the new category and 0 with the old one.
    for (const int transit : {5, 0}) {
        SCOPED_TRACE("transit " + std::to_string(transit));
        rig.messages.Clear();
        // If the choice below fails, its assertion leaves only the lambda and this stays -1, which
        // no real count equals, so the comparison after Run fails too.
        int64_t roundTrips = -1;
        Run([&](HeadlessForm& f) {
            ASSERT_TRUE(f.UserChoose("IDC_TRANSIT", transit));
            // Read after the selection and just before Execute, so traffic from opening the dialog
            // isn't counted against the refusal.
            roundTrips = session->RoundTrips();
        });
        EXPECT_EQ(session->RoundTrips(), roundTrips) << "the refusal reached the server";
        // The refusal is the only line expected, which also shows that the confirmation was not
        // asked. Clearing the messages at the start of each pass keeps the first refusal out of
        // the second comparison.
        EXPECT_EQ(MessageLines(), std::vector<std::string>{Line(
                                      "Η φορολογική κατηγορία παλιών συντελεστών πρέπει να είναι διαφορετική από τις "
                                      "κατηγορίες των νέων και των παλιών συντελεστών.",
                                      "QorSwitchTAXCategory", 16)});
    }
    EXPECT_TRUE(ran.empty());
    const auto after = DumpHostTables(*Connect());
    for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table << " changed";
}

}  // namespace
}  // namespace qor::dbtest
