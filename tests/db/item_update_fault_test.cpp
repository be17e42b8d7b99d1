// The item VAT category change runs one update through the session, outside
// any unit of work. The statement is atomic on its own: when it fails on one
// item, the items it had already changed go back too, and no transaction is
// left open on the session. The update fails through the material trigger of
// sql/faults.sql on the armed item.
#include <gtest/gtest.h>

#include <optional>

#include "items/item_statements.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

// The status MariaDB gives a SIGNAL without an error number of its own.
constexpr int32_t kSignalStatus = 1644;

struct ItemFaultCase {
    std::string name;
    std::string keyList;           // as the host's iterator gives it
    std::optional<int> failingAa;  // the item whose update fails; none: the update commits
    std::vector<std::string> changed;  // aa of the items that take the new category on success
};

void PrintTo(const ItemFaultCase& c, std::ostream* os) { *os << c.name; }

// Current category 1, new category 3, as in the dialog's worked examples.
// Items of category 1: group 1 with its members 11 and 12 (13 is of category
// 2), and the single items 101 and 102.
const ItemFaultCase kItemCases[] = {
    {"ListCommits", "1,101,102", std::nullopt, {"1", "11", "12", "101", "102"}},
    {"ListFailsOnTheGroupHead", "1,101,102", 1, {}},
    {"ListFailsOnAGroupMember", "1,101,102", 12, {}},
    {"ListFailsOnTheLastListedItem", "1,101,102", 102, {}},
    {"SelectCommits", "select aa from material where aa>100", std::nullopt, {"101", "102"}},
    {"SelectFailsOnTheSecondItem", "select aa from material where aa>100", 102, {}},
};

class ItemUpdateFault : public FreshDatabase, public ::testing::WithParamInterface<ItemFaultCase> {};

TEST_P(ItemUpdateFault, AFailingUpdateLeavesMaterialAsItWas) {
    const ItemFaultCase& item = GetParam();
    int32_t out = 0;
    if (item.failingAa) {
        ASSERT_EQ(session->ExecuteSql("insert into qor_fault (tbl, ev, old_cat, new_cat, row_key) values "
                                      "('material', 'U', 1, 3, " + std::to_string(*item.failingAa) + ")",
                                      Value::null(), out),
                  0)
            << session->LastError();
    }
    const auto before = CaptureHostTables(*Connect());
    const auto categoryOne = Column(*session, "select aa from material where vatctgr = 1 order by aa");

    const std::string update = items::UpdateStatement(3, 1, items::KeyStatement(item.keyList));
    const int32_t status = session->ExecuteSql(update, Value::null(), out);
    const std::string error = session->LastError();
    // No unit of work was open, and the statement left no transaction behind.
    EXPECT_FALSE(session->InUnitOfWork());
    EXPECT_EQ(Column(*session, "select count(*) from information_schema.innodb_trx "
                               "where trx_mysql_thread_id = connection_id()"),
              std::vector<std::string>{"0"});

    auto other = Connect();
    if (!item.failingAa) {
        ASSERT_EQ(status, 0) << error;
        EXPECT_EQ(Column(*other, "select aa from material where vatctgr = 3 and aa in (1, 11, 12, 101, 102) "
                                 "order by aa"),
                  item.changed);
        // Only the selected items and the members of the selected groups moved.
        EXPECT_EQ(session->LastRowCount(), static_cast<int64_t>(item.changed.size()));
        return;
    }
    EXPECT_EQ(status, kSignalStatus) << error;
    EXPECT_NE(error.find("injected fault: update of material"), std::string::npos) << error;
    EXPECT_EQ(Column(*other, "select aa from material where vatctgr = 1 order by aa"), categoryOne);
    ExpectSameHostTables(before, CaptureHostTables(*other));
}

INSTANTIATE_TEST_SUITE_P(Items, ItemUpdateFault, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
