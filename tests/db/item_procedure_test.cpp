// UpdateVATCateg from the entry method to the committed rows: the stand-in's
// selection iterator hands over real item keys (or a SELECT statement), the
// selection check queries the seed's items, and the item dialog's one update
// moves the selected items and the matching items of selected groups.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "procedure_rig.h"
#include "table_rows.h"

namespace qor::dbtest {
namespace {

using headless::HeadlessForm;

constexpr const char* kApplication = "QorSwitchTAXCategory";

struct ItemCase {
    std::string name;
    std::string selectedKeys;
    int32_t selectedCount;
    // The dialog is shown with this current category, and the user chooses
    // the new one; no dialog when empty.
    std::optional<int> current;
    int chosen;
    std::map<std::string, std::string> changed;  // aa -> vatctgr afterwards
    std::string message;
    // The update fails on the server (a fault on the move from the current
    // category to the chosen one): the dialog stays open and the user closes it.
    bool updateFails = false;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

const std::string kDone = Line("Η διαδικασία ολοκληρώθηκε επιτυχώς", kApplication, 64);
const std::string kReadProblem =
    Line("Πρόβλημα κατά την ανάγνωση του αριθμού των επιλεγμένων εγγραφών.", kApplication, 16);

// The seed's items: group 1 (category 1) holds 11 and 12 (category 1) and 13
// (category 2); group 2 (category 0) holds 21 and 22 (category 0); 30 and 31
// have no category; 101 and 102 are loose items of category 1.
const ItemCase kCases[] = {
    {"ItemsAndAGroup", "1,101", 2, 1, 3, {{"1", "3"}, {"101", "3"}, {"11", "3"}, {"12", "3"}}, kDone},
    {"SelectStatement", "select aa from material where aa>100", 2, 1, 0, {{"101", "0"}, {"102", "0"}}, kDone},
    {"UpperCaseSelectWithAGroup", "SELECT AA FROM MATERIAL WHERE AA IN (2, 15)", 2, 0, 2,
     {{"2", "2"}, {"15", "2"}, {"21", "2"}, {"22", "2"}}, kDone},
    {"KeysThatMatchNothing", "998,999", 2, std::nullopt, 0, {}, kReadProblem},
    {"ANullAmongTheCategories", "30,101", 2, std::nullopt, 0, {},
     Line("Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία", kApplication, 16)},
    {"OnlyNullCategories", "30,31", 2, std::nullopt, 0, {},
     Line("Η κατηγορία ΦΠΑ των επιλεγμένων ειδών δεν είναι έγκυρη (κενή ή εκτός ορίων). Η διαδικασία δεν μπορεί να "
          "συνεχίσει.",
          kApplication, 16)},
    {"NothingSelected", "", 0, std::nullopt, 0, {}, Line("Δεν έχουν επιλεγεί εγγραφές", kApplication, 0)},
    {"TheUpdateFails", "1,101", 2, 1, 3, {},
     Line("Πρόβλημα κατά τηντροποποίηση των επιλεγμένων εγγραφών.", kApplication, 16), true},
};

std::map<std::string, std::string> Categories(standin::StandinSession& s) {
    std::map<std::string, std::string> result;
    for (const std::string& row : Rows(s, "select aa, vatctgr from material")) {
        const auto bar = row.find('|');
        result[row.substr(0, bar)] = row.substr(bar + 1);
    }
    return result;
}

class ItemProcedure : public ProcedureTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemProcedure, MovesTheSelectedItemsOrRefusesTheSelection) {
    const ItemCase& c = GetParam();
    Reconnect([&](standin::StandinConfig& config) {
        config.selectedKeys = c.selectedKeys;
        config.selectedCount = c.selectedCount;
    });
    if (c.updateFails) {
        ASSERT_NO_FATAL_FAILURE(ArmFault("material", 'U', std::to_string(*c.current), c.chosen));
    }
    auto before = DumpHostTables(*Connect());
    auto expected = Categories(*session);
    for (const auto& [aa, cat] : c.changed) {
        ASSERT_TRUE(expected.count(aa)) << aa;
        ASSERT_EQ(expected[aa], std::to_string(*c.current)) << "item " << aa << " must start in the current category";
        expected[aa] = cat;
    }
    if (c.current) {
        rig.forms.WhenShown("UpdateVATCategFrm", [&](HeadlessForm& f) {
            EXPECT_EQ(f.control("cmbCurrVATCateg").ListIndex(), *c.current);
            EXPECT_TRUE(f.UserChoose("cmbNewVATCateg", c.chosen));
            EXPECT_TRUE(f.UserClick("cmdVATCategChange"));
            if (c.updateFails) {
                EXPECT_TRUE(f.Visible()) << "the dialog stays open after a failed update";
                f.UserCloseBox();
            } else {
                EXPECT_FALSE(f.Loaded()) << "the dialog unloads itself after a success";
            }
        });
    }

    EXPECT_EQ(rig.entry.UpdateVATCateg(session, session->Selection(), nullptr), 0);

    EXPECT_EQ(MessageLines(), std::vector<std::string>{c.message});
    auto fresh = Connect();
    EXPECT_EQ(Categories(*fresh), expected);
    if (c.current) {
        ASSERT_EQ(ran.size(), 1u) << "one update, and nothing else";
        EXPECT_EQ(ran[0].sql.rfind("update material set vatctgr =" + std::to_string(c.chosen) +
                                       " where vatctgr=" + std::to_string(*c.current) + " and aa in (",
                                   0),
                  0u)
            << ran[0].sql;
        if (c.updateFails) {
            EXPECT_NE(ran[0].error.find("injected fault"), std::string::npos) << ran[0].error;
        } else {
            EXPECT_EQ(ran[0].status, 0) << ran[0].error;
            EXPECT_EQ(ran[0].rowCount, static_cast<int64_t>(c.changed.size()));
        }
    } else {
        EXPECT_TRUE(ran.empty());
    }
    auto after = DumpHostTables(*fresh);
    before.erase("material");
    after.erase("material");
    EXPECT_EQ(after, before) << "only items change";
}

INSTANTIATE_TEST_SUITE_P(Selections, ItemProcedure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
