// The stand-in host on a real server: connection, statements, data sets,
// value types, Greek text, units of work as transactions.
#include <gtest/gtest.h>

#include "items/item_selection.h"
#include "standin/host_unit_of_work.h"
#include "standin/standin_data_set.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using standin::StandinSession;

class StandinSessionTest : public FreshDatabase {};

// A plain TEST, since the connection is meant to fail and no fixture session is needed.
TEST(StandinConnection, UnreachableServerRaisesHostFailureWithTheDriversMessage) {
    standin::StandinConfig config = ConfigFor("qor_test");
    config.connection += ";SOCKET=" + ThrowawayServer::Directory() + "/no-such.sock";
    try {
        StandinSession::Connect(config);
        FAIL() << "connected to a socket that does not exist";
    } catch (const HostFailure& failure) {
        const std::string what = failure.what();
        // Both halves are checked: the session's own words, and the socket's name, which shows
        // that the driver's reason was carried along.
        EXPECT_NE(what.find("cannot connect to the database"), std::string::npos) << what;
        EXPECT_NE(what.find("no-such.sock"), std::string::npos) << what;
    }
}

TEST_F(StandinSessionTest, GreekAndAstralTextRoundTrips) {
    // The last letter lies beyond the basic plane: four bytes in UTF-8 and a surrogate pair in
    // UTF-16, so a conversion that handles single units only would break it.
    const std::string name = "Ηλιοπούλου Ευαγγελία «Ώ» ΐΰ 𝔸";
    // Starts at 7 so that the 0 expected below proves the call wrote it.
    int32_t out = 7;
    ASSERT_EQ(session->ExecuteSql("insert into Client (AA, Code, Name, TaxCat) values (90, 'Π0090', '" + name + "', 0)",
                                  Value::null(), out),
              0)
        << session->LastError();
    EXPECT_EQ(out, 0);
    auto data = session->OpenQuery("select Name from Client where AA = 90", Value());
    ASSERT_EQ(data->Fetch(), 0);
    ASSERT_EQ(data->AtEnd(0), 0);
    EXPECT_EQ(data->FieldValue(0).asText(), name);
    // And a long text, read back in several pieces.
    std::string longText;
    // 200 times 6 characters makes a text of 1200 characters, and more bytes than that, since each
    // Greek letter takes two in UTF-8.
    for (int i = 0; i < 200; ++i) longText += "Ωμέγα-";
    EXPECT_EQ(Column(*session, "select '" + longText + "' from dual"), std::vector<std::string>{longText});
}

TEST_F(StandinSessionTest, ColumnsComeBackAsIntegersNumbersTextsAndNulls) {
    // Query gives rows and column kinds at once, before any Fetch; FieldValue still needs the
    // Fetch below to have a current row.
    auto data = session->Query("select VATCtgr, VATVal, TaxCat, 'Αθήνα', NULL, count(1) over () from InvVat where AA = 6");
    ASSERT_EQ(data->rows().size(), 1u);
    const auto& columns = data->columns();
    EXPECT_EQ(columns[0].kind, standin::ColumnKind::Integer);
    EXPECT_EQ(columns[1].kind, standin::ColumnKind::Number);
    EXPECT_EQ(columns[2].kind, standin::ColumnKind::Integer);
    EXPECT_EQ(columns[3].kind, standin::ColumnKind::Text);
    ASSERT_EQ(data->Fetch(), 0);
    EXPECT_EQ(data->FieldValue(0).asInteger(), 1);
    EXPECT_DOUBLE_EQ(data->FieldValue(1).asDouble(), 9.0);
    EXPECT_EQ(data->FieldValue(2).asInteger(), 1);
    EXPECT_EQ(data->FieldValue(3).asText(), "Αθήνα");
    EXPECT_TRUE(data->FieldValue(4).isNull());
    // The select has six columns, 0 to 5, so index 9 is past the end and raises instead of giving
    // a null.
    EXPECT_THROW(data->FieldValue(9), HostFailure);
}

TEST_F(StandinSessionTest, FetchWalksTheRowsAndAtEndTellsWhenNoneIsLeft) {
    auto empty = session->OpenDataSet("IntRate", "", "1 = 0", "");
    // Fetch returns 0 even with no row to give: its result tells of failure, and only AtEnd tells
    // of the end. A loop that stopped on Fetch alone would not stop here.
    EXPECT_EQ(empty->Fetch(), 0);
    EXPECT_NE(empty->AtEnd(0), 0);
    EXPECT_THROW(empty->FieldValue(0), HostFailure);

    auto two = session->OpenQuery("select AA from IntRate order by AA", Value());
    EXPECT_NE(two->AtEnd(0), 0) << "no current row before the first Fetch";
    ASSERT_EQ(two->Fetch(), 0);
    EXPECT_EQ(two->FieldValue(0).asInteger(), 1);
    ASSERT_EQ(two->Fetch(), 0);
    EXPECT_EQ(two->FieldValue(0).asInteger(), 2);
    // The third Fetch steps past the second and last row and still succeeds; AtEnd then turns
    // nonzero.
    EXPECT_EQ(two->Fetch(), 0);
    EXPECT_NE(two->AtEnd(0), 0);
}

TEST_F(StandinSessionTest, FailingQueryGivesAFailedFetchOrARaisedFailure) {
    // OpenQuery does not raise on a bad statement: the failure shows as a nonzero Fetch, with the
    // driver's text in LastError. OpenDataSet, below, raises at once, so callers of the two need
    // different checks.
    auto broken = session->OpenQuery("select nothing from NoSuchTable", Value());
    EXPECT_NE(broken->Fetch(), 0);
    EXPECT_NE(broken->AtEnd(0), 0);
    // The server's message gives the table's name in lower case, hence the spelling searched for.
    EXPECT_NE(session->LastError().find("nosuchtable"), std::string::npos) << session->LastError();
    EXPECT_THROW(session->OpenDataSet("NoSuchTable", "", "1 = 0", ""), HostFailure);
}

TEST_F(StandinSessionTest, ExecuteSqlReturnsTheNativeCodeKeepsTheTextAndCountsRows) {
    int32_t out = 0;
    const int64_t before = session->StatementCount();
    // 1146 is the code MySQL and MariaDB give for a table that does not exist; it is returned, not
    // raised.
    EXPECT_EQ(session->ExecuteSql("update NoSuchTable set x = 1", Value::null(), out), 1146);
    EXPECT_NE(session->LastError().find("nosuchtable"), std::string::npos) << session->LastError();

    // Setting City to itself changes no value; the point is that a success clears the error text
    // left by the failed statement.
    EXPECT_EQ(session->ExecuteSql("update Client set City = City where TaxCat = 0", Value::null(), out), 0);
    EXPECT_TRUE(session->LastError().empty());
    EXPECT_EQ(session->ExecuteSql("update Client set TaxCat = 9 where TaxCat = 0", Value::null(), out), 0);
    // Three clients held category 0, and the count is of this last statement alone.
    EXPECT_EQ(session->LastRowCount(), 3);
    // A searched update that matches nothing succeeds.
    EXPECT_EQ(session->ExecuteSql("update Client set TaxCat = 9 where TaxCat = 77", Value::null(), out), 0);
    EXPECT_EQ(session->LastRowCount(), 0);
    // Four ExecuteSql calls were made since the count was read, and the failed one counts as well.
    EXPECT_EQ(session->StatementCount(), before + 4);
    // A lower bound only, taken on the session's total and not on a difference.
    EXPECT_GE(session->RoundTrips(), 4);
}

TEST_F(StandinSessionTest, TheSingleParameterIsBoundAsADouble) {
    int32_t out = 0;
    ASSERT_EQ(session->ExecuteSql("Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=1", SingleParameter(Value(13.5)),
                                  out),
              0)
        << session->LastError();
    EXPECT_EQ(session->LastRowCount(), 1);
    EXPECT_EQ(Column(*session, "select VATVal from InvVat where TaxCat=0 and VATCtgr=1"),
              std::vector<std::string>{"13.5"});
    // Two values, and below a text in place of a number, are refused by raising HostFailure;
    // neither comes back as a returned code.
    ValueArray two{0, {Value(1.0), Value(2.0)}};
    EXPECT_THROW(session->ExecuteSql("Update InvVat set VATVal=? where AA=?", Value(two), out), HostFailure);
    EXPECT_THROW(session->ExecuteSql("Update InvVat set VATVal=?", SingleParameter(Value("24")), out), HostFailure);
}

// A whole number goes to the server as one, whichever call binds it: a key
// past 2^53 names its own row, not the neighbour a double would round it to,
// and each parameter keeps its own kind beside texts and decimals.
TEST_F(StandinSessionTest, AWholeNumberPast2To53IsBoundWithEveryDigit) {
    RunClient(kDatabase, "create table BigKeys (AA bigint primary key, Note varchar(10), Rate decimal(5,2))");
    // The keys are 2^53 and 2^53 + 1. A double cannot hold the second and rounds it to the first,
    // which is why both rows must exist.
    RunClient(kDatabase, "insert into BigKeys values (9007199254740992, 'a', 0), (9007199254740993, 'b', 0)");
    const int64_t past = 9007199254740993;
    // Were the key rounded, the search would be for row 'a' with Note 'b': nothing would match and
    // LastRowCount would be 0, not 1.
    ASSERT_EQ(session->ExecuteBound("update BigKeys set Rate = ? where AA = ? and Note = ?", {Value(13.5), Value(past), Value("b")}),
              0)
        << session->LastError();
    EXPECT_EQ(session->LastRowCount(), 1);
    EXPECT_EQ(Column(*session, "select AA from BigKeys where Rate = 13.5"), std::vector<std::string>{"9007199254740993"});
    // The same key through QueryWith; rounded, it would bring back 'a'.
    const auto row = session->QueryWith("select Note from BigKeys where AA = ?", past);
    ASSERT_EQ(row->rows().size(), 1u);
    EXPECT_EQ(row->rows().front().front().asText(), "b");
}

TEST_F(StandinSessionTest, AUnitOfWorkIsOneTransactionEndedByCommitOrRollback) {
    // A second connection, which sees only what the first has committed. Asking the session itself
    // would show its own uncommitted changes and prove nothing.
    auto observer = Connect();
    const auto clientCats = [&] { return Column(*observer, "select TaxCat from Client where AA = 1"); };
    {
        // Each block below writes a category of its own (4, 6, 7, then 8), so the value the
        // observer reads tells which of the writes was kept.
        standin::HostUnitOfWork unit(*session);
        EXPECT_TRUE(session->InUnitOfWork());
        int32_t out = 0;
        ASSERT_EQ(unit.pLockedObj().ExecuteSql("update Client set TaxCat = 4 where AA = 1", Value::null(), out), 0);
        EXPECT_EQ(clientCats(), std::vector<std::string>{"0"}) << "visible before the commit";
        EXPECT_EQ(unit.pLockedObj().Session()->DatabaseKind(), 30);
        // The argument decides the end: 0 commits, and the 1 passed in the next block rolls back.
        unit.End(0);
    }
    EXPECT_FALSE(session->InUnitOfWork());
    EXPECT_EQ(clientCats(), std::vector<std::string>{"4"});

    {
        standin::HostUnitOfWork unit(*session);
        int32_t out = 0;
        ASSERT_EQ(unit.pLockedObj().ExecuteSql("update Client set TaxCat = 6 where AA = 1", Value::null(), out), 0);
        unit.End(1);
    }
    EXPECT_EQ(clientCats(), std::vector<std::string>{"4"});

    {
        // The inner braces matter: the unit must be destroyed before the observer looks, as its
        // destructor does the rollback.
        standin::HostUnitOfWork unit(*session);
        int32_t out = 0;
        ASSERT_EQ(unit.pLockedObj().ExecuteSql("update Client set TaxCat = 7 where AA = 1", Value::null(), out), 0);
        // Abandoned without an end: rolled back.
    }
    EXPECT_EQ(clientCats(), std::vector<std::string>{"4"});

    // Back in autocommit: the session's own statements commit on their own.
    int32_t out = 0;
    // Goes through the session and not a unit, so it would stay invisible to the observer if the
    // abandoned unit had left a transaction open.
    ASSERT_EQ(session->ExecuteSql("update Client set TaxCat = 8 where AA = 1", Value::null(), out), 0);
    EXPECT_EQ(clientCats(), std::vector<std::string>{"8"});
}

TEST_F(StandinSessionTest, OnlyOneUnitOfWorkAtATimeAndEachEndsOnce) {
    auto lockedSet = session->OpenDataSet("IntRate", "", "1 = 0", "")->BusinessObject()->OpenLockedSet();
    // The refused second opening leaves the first unit intact: the lines below still fetch from it
    // and commit it.
    EXPECT_THROW(lockedSet->BusinessObject()->OpenLockedSet(), HostFailure);
    EXPECT_EQ(lockedSet->Fetch(), 0);
    EXPECT_NE(lockedSet->AtEnd(0), 0);
    EXPECT_EQ(lockedSet->CommitWork(), 0);
    // Ending twice is reported by a nonzero result, whereas opening twice raises.
    EXPECT_NE(lockedSet->RollbackWork(), 0) << "a second end has no unit to end";
    EXPECT_FALSE(session->InUnitOfWork());
}

TEST_F(StandinSessionTest, DictionaryAndSelectionAnswerFromTheConfiguration) {
    standin::StandinConfig config = ConfigFor(kDatabase);
    config.selectedKeys = "12,15";
    config.selectedCount = 2;
    // A session of its own, because the fixture's was connected without this selection.
    auto configured = StandinSession::Connect(config);
    auto fields = configured->Dictionary()->Fields();
    auto taxCat = fields->Item("TradePerson.TaxCat");
    ASSERT_NE(taxCat, nullptr);
    EXPECT_EQ(taxCat->ValueList(), config.valueLists.at("TradePerson.TaxCat"));
    ASSERT_NE(fields->Item("skmaterial.vatctgr"), nullptr);
    // An unknown field gives a null pointer and no exception, so callers must test the item before
    // using it.
    EXPECT_EQ(fields->Item("TradePerson.NoSuchField"), nullptr);

    auto selection = configured->Selection();
    EXPECT_EQ(selection->SelectedCount(), 2);
    std::string keys;
    // Nonzero means success here, the reverse of Fetch and ExecuteSql, where 0 does.
    EXPECT_NE(selection->SelectedKeys(-1, keys), 0);
    EXPECT_EQ(keys, "12,15");
}

// The item check's queries and the item update on real rows: null
// categories count as a category of their own, and the update reaches the
// members of a selected group that share the current category.
TEST_F(StandinSessionTest, ItemQueriesAndTheGroupUpdateOnRealRows) {
    // Non-fatal checks, because a fatal one cannot be used in a function that returns a value.
    const auto count = [&](const std::string& keys) {
        auto data = session->OpenQuery(items::CategoryCountQuery(keys), Value());
        EXPECT_EQ(data->Fetch(), 0);
        EXPECT_EQ(data->AtEnd(0), 0);
        return data->FieldValue(0).asInteger();
    };
    EXPECT_EQ(count("11,12"), 1);
    // Item 30 has no category. A plain count(distinct) skips nulls and would give 1 here, and 0
    // for the pair 30 and 31 below.
    EXPECT_EQ(count("11,30"), 2);
    EXPECT_EQ(count("30,31"), 1);
    // No item has this key, yet the query still returns a row, holding 0.
    EXPECT_EQ(count("999"), 0);
    // The keys may also be a subquery in place of a list.
    EXPECT_EQ(count("select aa from material where aa>100"), 1);

    auto first = session->OpenQuery(items::CategoryQuery("30,31", 30), Value());
    ASSERT_EQ(first->Fetch(), 0);
    ASSERT_EQ(first->AtEnd(0), 0);
    // A null category comes as a row holding null, while an unknown item below gives no row; AtEnd
    // is what separates the two.
    EXPECT_TRUE(first->FieldValue(0).isNull());
    auto none = session->OpenQuery(items::CategoryQuery("999", 30), Value());
    EXPECT_EQ(none->Fetch(), 0);
    EXPECT_NE(none->AtEnd(0), 0);

    int32_t out = 0;
    // Items 1 and 15 are selected. The union adds the items whose grguideaa points to a selected
    // one marked GrGuide = 1, and the outer condition keeps only those now in category 1.
    ASSERT_EQ(session->ExecuteSql(
                  "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa in "
                  "(1,15) union select material.aa from material inner join material mg on mg.aa=material.grguideaa "
                  "where mg.aa in (1,15 ) and mg.GrGuide=1)",
                  Value::null(), out),
              0)
        << session->LastError();
    // Items 11 and 12 were not selected and changed through their group's item 1. Item 13 keeps
    // its 2, and 15 keeps its 0 although selected, as neither was in category 1.
    EXPECT_EQ(Rows(*Connect(), "select aa, vatctgr from material where aa in (1, 11, 12, 13, 15) order by aa"),
              (std::vector<std::string>{"1|3", "11|3", "12|3", "13|2", "15|0"}));
}

}  // namespace
}  // namespace qor::dbtest
