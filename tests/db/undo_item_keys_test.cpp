// The undo of an item change chosen by a statement takes back the items
// that statement took and no other. qorvat's own run reads them under a lock
// and records them, so a hand move of another item is never passed off as
// the run's; the add-in's run records none, and its undo takes back only the
// items the administrator names from the check's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "undo_rig.h"

namespace qor::dbtest {
namespace {

class UndoOfItemsByAStatement : public UndoRig {
protected:
    // The categories of items 101 and 102, "101|c" and "102|c".
    std::vector<std::string> Items() {
        return Rows(*Connect(), "select aa, vatctgr from material where aa in (101, 102) order by aa");
    }

    // The add-in's item change of the items that select yields, to category
    // 3; returns its number in the journal.
    int AddinRun(const std::string& select) {
        const std::size_t runsBefore = Journal().size();
        Reconnect([&select](standin::StandinConfig& c) {
            c.selectedKeys = select;
            c.selectedCount = 1;
        });
        rig.forms.WhenShown("UpdateVATCategFrm", [](headless::HeadlessForm& f) {
            EXPECT_TRUE(f.UserChoose("cmbNewVATCateg", 3));
            EXPECT_TRUE(f.UserClick("cmdVATCategChange"));
        });
        EXPECT_EQ(rig.entry.UpdateVATCateg(session, session->Selection(), nullptr), 0);
        EXPECT_EQ(Journal().size(), runsBefore + 1) << "one run";
        return static_cast<int>(runsBefore) + 1;
    }

    using UndoRig::Undo;
    ProcessResult Undo(const std::string& mode, int run, const std::vector<std::string>& more) {
        return RunQorvat(UndoWords(mode, run, more));
    }
};

// What is done by hand to the two items after qorvat's run, and what the
// check and the undo then say.
struct ByHand {
    std::string name;
    std::vector<std::string> statements;
    int checked;  // the check's exit code
    int undone;   // the undo's
    std::vector<std::string> after;  // 101 and 102 after the undo
};

void PrintTo(const ByHand& c, std::ostream* os) { *os << c.name; }

class QorvatItemsByAStatement : public UndoOfItemsByAStatement, public ::testing::WithParamInterface<ByHand> {};

// qorvat's run of "where aa in (101)" records 101, in its begun record and in
// its outcome's, and its check then knows the statement's item exactly.
// Whatever is done by hand to the items afterwards, the undo never moves
// 102, which the run did not take; where 101 was moved back by hand too, the
// check differs for it and the undo refuses, changing nothing.
TEST_P(QorvatItemsByAStatement, RecordsItsKeysAndTheUndoTakesBackThoseOnly) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const ProcessResult run = RunQorvat(
        RunWords({"run", "items", "--select", "select aa from material where aa in (101)", "--new-category", "2"}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_EQ(Items(), (std::vector<std::string>{"101|2", "102|1"}));

    const std::vector<std::string> lines = RunLines();
    ASSERT_EQ(lines.size(), 2u) << "a begun record and the outcome's";
    for (const std::string& line : lines) {
        const JsonValue record = qorvat::ParseJson(line);
        const auto& statements = record["statements"].array();
        ASSERT_EQ(statements.size(), 1u) << line;
        const JsonValue* keys = statements[0].find("keys");
        ASSERT_NE(keys, nullptr) << line;
        ASSERT_EQ(keys->array().size(), 1u) << line;
        EXPECT_EQ(keys->array()[0].text(), "101");
        EXPECT_EQ(statements[0]["rows"].number(), 1);
    }

    for (const std::string& statement : GetParam().statements) Sql(statement);
    const ProcessResult check = Check(1);
    EXPECT_EQ(check.exitCode, GetParam().checked) << check.out << check.err;

    const ProcessResult undo = Undo("run", 1);
    EXPECT_EQ(undo.exitCode, GetParam().undone) << undo.out << undo.err;
    EXPECT_EQ(Items(), GetParam().after) << undo.out << undo.err;
}

INSTANTIATE_TEST_SUITE_P(
    Items, QorvatItemsByAStatement,
    ::testing::Values(ByHand{"NothingByHand", {}, 0, 0, {"101|1", "102|1"}},
                      ByHand{"ItsItemMovedBackAndAnotherMovedIn",
                             {"update material set vatctgr = 1 where aa = 101",
                              "update material set vatctgr = 2 where aa = 102"},
                             1,
                             3,
                             {"101|1", "102|2"}},
                      ByHand{"AnotherMovedIn", {"update material set vatctgr = 2 where aa = 102"}, 1, 3, {"101|2", "102|2"}}),
    [](const auto& info) { return info.param.name; });

// The add-in's run records no keys: the check takes the items from the rows,
// which a hand move of the same kind passes as the run's (here 102, while the
// run moved 101, since moved back). The undo takes back nothing it was not
// told: without --items it refuses, with them it takes back exactly the
// items named, each on the check's list, and leaves the others.
TEST_F(UndoOfItemsByAStatement, AnAddinRunIsTakenBackOnlyForTheItemsNamed) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = AddinRun("select aa from material where aa in (101, 102)");
    ASSERT_EQ(Items(), (std::vector<std::string>{"101|3", "102|3"}));
    const ProcessResult check = Check(run);
    ASSERT_EQ(check.exitCode, 9) << check.out << check.err;

    const struct {
        const char* name;
        std::vector<std::string> items;
    } refused[] = {
        {"no --items", {}},
        {"an item not on the check's list", {"--items", "101,103"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const ProcessResult undo = Undo("run", run, c.items);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE(undo.err.find("--items"), std::string::npos) << undo.err;
        EXPECT_EQ(Items(), (std::vector<std::string>{"101|3", "102|3"}));
    }

    const ProcessResult undo = Undo("run", run, {"--items", "102"});
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Items(), (std::vector<std::string>{"101|3", "102|1"}));
    EXPECT_NE(undo.out.find("101 (not named by --items)"), std::string::npos) << undo.out;
}

// The fault as a site meets it: the add-in's run moved 101 alone; by hand
// 101 went back and 102 came in. The check lists 102 as the statement's, and
// the undo no longer takes that on its word.
TEST_F(UndoOfItemsByAStatement, AHandMovePassedAsTheAddinsIsNotTakenBackUnasked) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = AddinRun("select aa from material where aa in (101)");
    Sql("update material set vatctgr = 1 where aa = 101");
    Sql("update material set vatctgr = 3 where aa = 102");
    const ProcessResult check = Check(run);
    ASSERT_EQ(check.exitCode, 9) << check.out << check.err;

    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    EXPECT_EQ(Items(), (std::vector<std::string>{"101|1", "102|3"}));
}

// --items belongs to a run that recorded no keys; on any other it is refused.
TEST_F(UndoOfItemsByAStatement, ItemsAreRefusedForARunThatRecordedItsKeys) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const ProcessResult run = RunQorvat(
        RunWords({"run", "items", "--select", "select aa from material where aa in (101)", "--new-category", "2"}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const ProcessResult undo = Undo("run", 1, {"--items", "101"});
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    EXPECT_EQ(Items(), (std::vector<std::string>{"101|2", "102|1"}));
}

}  // namespace
}  // namespace qor::dbtest
