/*
 * Checks the new-rate transfer by the exact SQL it sends, the parameters it binds and the context
 * it leaves. The transfer copies the InvVat rows of the old category to another one, writes the
 * positive rates into the old category, and then carries documents and accounts over to the other.
 * The expected texts are built for categories 0 and 7, so tests that compare them must pass those
 * two codes. Two of the statements depend on the host's database kind, and the recording host lets
 * a test set that kind, a failing statement or both.
 */
#include <gtest/gtest.h>

#include "engine/error_contexts.h"
#include "engine/statuses.h"
#include "engine/tax_transfer.h"
#include "support/recording_host.h"

namespace qor {
namespace {

using testing::RecordingHost;

// The lower bound matters as much as the elements, since an element's array index becomes the
// VatCtgr in its update: with lower bound 1 the first rate goes to category 1.
Value Rates(std::vector<Value> elements, int32_t lowerBound = 0) {
    ValueArray a;
    a.lowerBound = lowerBound;
    a.elements = std::move(elements);
    return Value(std::move(a));
}

// The rows are copied, not moved: category 7 receives the rates as they were, while the rows of
// category 0 stay in place for the rate updates that follow. Running those updates first would
// copy the new rates into 7 and lose the old ones.
const char* const kInsertRates = "insert into InvVat(VATCtgr, VATVal, TaxCat) select VATCtgr, VatVal, 7 from InvVat where TaxCat=0";
// Only the rate is bound to the question mark; the tax category and the array index are written
// into the text.
const char* const kRate0 = "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=0";
const char* const kRate1 = "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=1";
const char* const kInvPrC = "update InvPrC set TaxCat = 7 where TaxCat = 0";
// Accounts are copied like the rates, so category 0 keeps its rows and 7 gets the same account
// codes. The document tables are updated in place instead.
const char* const kAccounts =
    "insert into APMdlAcs(PostModelID, AccTypeAA, AccModelID, TaxCategory, AccountCode) select PostModelID, AccTypeAA, "
    "AccModelID, 7, AccountCode from APMdlAcs where TaxCategory=0";
const char* const kDocHdPur = "update DocHdPur set TaxCat = 7 where TaxCat = 0";

// Holds the two statements whose text depends on the database kind; the remaining ones are the
// same for every kind.
struct Dialect {
    const char* name;
    int32_t databaseKind;
    const char* history;
    const char* headers;
};

// The joins to DocHdSal and DocParam sit inside an exists subquery here, but the row filter is the
// same as in the SQL Server texts. A header whose Type1 is not 12 passes at once; one with Type1
// 12 needs UpdCost=1 or one of the nested flag conditions.
const Dialect kOracle{
    "Oracle", 30,
    "update HistDocHdSal set HistDocHdSal.TaxCat=7 where exists(select 1 from DocHdSal tbl,DocParam where "
    "HistDocHdSal.DocumentAA=tbl.AA and tbl.ParamsCode = DocParam.Code and  tbl.TaxCat=0 and (UpdCost=1 or "
    "tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or (StockAction<>0 and (UpdPrice=1 or "
    "(UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0)))))))",
    "update DocHdSal tbl set tbl.TaxCat=7 where exists(select 1 from DocParam where tbl.ParamsCode = DocParam.Code "
    "and  tbl.TaxCat=0 and (UpdCost=1 or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or "
    "(StockAction<>0 and (UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0)))))))"};

// Doubled blanks and the lower-case dochdsal belong to the text being compared, so tidying them
// here makes the test fail.
const char* const kSqlServerHistory =
    "update HistDocHdSal set HistDocHdSal.TaxCat=7 from HistDocHdSal inner join dochdsal tbl on "
    "HistDocHdSal.DocumentAA=tbl.AA  inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where  tbl.TaxCat=0 and "
    "(UpdCost=1 or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or (StockAction<>0 and "
    "(UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))";
const char* const kSqlServerHeaders =
    "update DocHdSal set DocHdSal.TaxCat=7 from DocHdSal tbl  inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code "
    "where  tbl.TaxCat=0 and (UpdCost=1 or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or "
    "(StockAction<>0 and (UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))";

// Only exactly 30 selects the Oracle forms.
const Dialect kDialects[] = {
    kOracle,
    {"SqlServer0", 0, kSqlServerHistory, kSqlServerHeaders},
    {"SqlServer29", 29, kSqlServerHistory, kSqlServerHeaders},
    {"SqlServer31", 31, kSqlServerHistory, kSqlServerHeaders},
    {"SqlServerMinus30", -30, kSqlServerHistory, kSqlServerHeaders},
};

class TransferWorkedExample : public ::testing::TestWithParam<Dialect> {};

TEST_P(TransferWorkedExample, StatementsToTheLetter) {
    const Dialect& dialect = GetParam();
    RecordingHost host;
    host.databaseKind = dialect.databaseKind;
    auto locked = host.lockedObject();
    std::string error;
    // The rates stand at indexes 0, 1 and 2, and the zero at index 2 gets no update. That leaves
    // one copy, two rate updates and five further steps, eight statements in all.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({24.0, 13.0, 0.0}), 0, 7, *locked, error), 0);

    // History has to come before the headers: it finds its rows through DocHdSal rows that still
    // have TaxCat=0, and the header update turns those into 7.
    const std::vector<std::string> expected{kInsertRates, kRate0,    kRate1,    dialect.history,
                                            kInvPrC,      dialect.headers, kAccounts, kDocHdPur};
    EXPECT_EQ(host.sqlTexts(), expected);
    EXPECT_EQ(error, engine::context::kDocHdPur);

    // The rate is the single bound parameter, in a one-element array with lower bound 0.
    for (std::size_t i : {1u, 2u}) {
        const ValueArray& block = host.statements[i].parameters.asArray();
        EXPECT_EQ(block.lowerBound, 0);
        ASSERT_EQ(block.elements.size(), 1u);
        EXPECT_DOUBLE_EQ(block.elements[0].asDouble(), i == 1 ? 24.0 : 13.0);
    }
    // The other statements carry their codes in the text and bind nothing.
    for (std::size_t i : {0u, 3u, 4u, 5u, 6u, 7u}) EXPECT_TRUE(host.statements[i].parameters.isNull());
    // The dialect is asked afresh for each of the two document-header statements.
    EXPECT_EQ(host.countCalls("DatabaseKind"), 2);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, TransferWorkedExample, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExecuteTaxTransfer, DialectIsReadAfreshForEachDocumentStatement) {
    // The session's kind changes after the history statement: the header
    // statement that follows must take the other form.
    RecordingHost host;
    host.databaseKind = 30;
    // Stands between the engine and the recording host's locked object and passes every call on,
    // so the change of kind falls exactly between the two document statements.
    struct SwitchKindAfterHistory : HostBusinessObject {
        RecordingHost& host;
        std::shared_ptr<HostBusinessObject> inner;
        SwitchKindAfterHistory(RecordingHost& h, std::shared_ptr<HostBusinessObject> i) : host(h), inner(std::move(i)) {}
        int32_t ExecuteSql(const std::string& sql, const Value& p, int32_t& out) override {
            // rfind with position 0 tests for a prefix. The history text is already built when it
            // arrives here, so the change can affect only a later reading of the kind.
            if (sql.rfind("update HistDocHdSal", 0) == 0) host.databaseKind = 0;
            return inner->ExecuteSql(sql, p, out);
        }
        std::shared_ptr<HostIterator> OpenLockedSet() override { return inner->OpenLockedSet(); }
        std::shared_ptr<HostSession> Session() override { return inner->Session(); }
    } locked(host, host.lockedObject());
    std::string error;
    // Without rates the order is copy, history, InvPrC, headers, which puts the two dialect
    // statements at 1 and 3.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({}), 0, 7, locked, error), 0);
    EXPECT_EQ(host.sqlTexts()[1], kOracle.history);
    EXPECT_EQ(host.sqlTexts()[3], kSqlServerHeaders);
}

TEST(ExecuteTaxTransfer, AllRatesZeroStillCopiesAndMoves) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    // A rate has to be above zero to be written: 0.0 and -3.0 are both passed over without an
    // error, and the six fixed statements still run.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({0.0, 0.0, -3.0}), 0, 7, *locked, error), 0);
    const std::vector<std::string> expected{kInsertRates, kOracle.history, kInvPrC, kOracle.headers, kAccounts, kDocHdPur};
    EXPECT_EQ(host.sqlTexts(), expected);
}

TEST(ExecuteTaxTransfer, LoopsOverTheArraysOwnBounds) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    // Lower bound 1: the array index is the VAT category code.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({Value(9), Value(), Value(4.5)}, 1), 0, 7, *locked, error), 0);
    EXPECT_EQ(host.sqlTexts()[1], "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=1");
    EXPECT_EQ(host.sqlTexts()[2], "Update InvVat set VATVal=? where TaxCat=0 and VatCtgr=3");
    EXPECT_EQ(host.statements[1].parameters.asArray().elements[0].asDouble(), 9.0);
    EXPECT_EQ(host.statements[2].parameters.asArray().elements[0].asDouble(), 4.5);
}

TEST(ExecuteTaxTransfer, EmptyArrayRunsNoRateUpdate) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    // No elements from lower bound 5 means an upper bound of 4, so the loop over the rates has
    // nothing to visit.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({}, 5), 0, 7, *locked, error), 0);
    EXPECT_EQ(host.statements.size(), 6u);
}

struct TransferStop {
    const char* name;
    std::size_t failingStatement;
    const char* context;
};

class TransferStopPoint : public ::testing::TestWithParam<TransferStop> {};

// Three positive rates give nine statements: the copy at 0, the rates at 1 to 3, and the five
// remaining steps at 4 to 8. Changing the number of rates here would shift the index of each later
// step.
TEST_P(TransferStopPoint, StopsAndNamesTheStep) {
    RecordingHost host;
    host.statusAt[GetParam().failingStatement] = 1205;
    auto locked = host.lockedObject();
    std::string error;
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({24.0, 13.0, 6.0}), 0, 7, *locked, error), 1205);
    EXPECT_EQ(host.statements.size(), GetParam().failingStatement + 1);
    EXPECT_EQ(error, GetParam().context);
}

// The copy and the rate updates both work on InvVat but leave different contexts, which tells a
// failed insert from a failed update.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, TransferStopPoint,
    ::testing::Values(TransferStop{"InsertRates", 0, engine::context::kTransferInsertInvVat},
                      TransferStop{"FirstRateUpdate", 1, engine::context::kSwitchInvVat},
                      TransferStop{"LastRateUpdate", 3, engine::context::kSwitchInvVat},
                      TransferStop{"History", 4, engine::context::kHistDocHdSal},
                      TransferStop{"InvoicePrep", 5, engine::context::kInvoicePrepClient},
                      TransferStop{"Headers", 6, engine::context::kDocHdSal},
                      TransferStop{"Accounts", 7, engine::context::kAPMdlAcs},
                      TransferStop{"Purchases", 8, engine::context::kDocHdPur}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedTransfer {
    const char* name;
    int16_t oldCat;
    int16_t toOldCat;
    const char* context;
};

class TransferRefusal : public ::testing::TestWithParam<RefusedTransfer> {};

TEST_P(TransferRefusal, RunsNothing) {
    RecordingHost host;
    auto locked = host.lockedObject();
    std::string error;
    // The rate is a valid one, so the refusal can come only from the two codes.
    EXPECT_EQ(engine::ExecuteTaxTransfer(Rates({24.0}), GetParam().oldCat, GetParam().toOldCat, *locked, error),
              engine::kStatusRefusedInput);
    EXPECT_TRUE(host.statements.empty());
    EXPECT_EQ(error, GetParam().context);
}

// With 4 and 4 the copy would insert the InvVat rows of category 4 a second time under the same
// category. A code of -1 is refused on either side.
INSTANTIATE_TEST_SUITE_P(MergingOrMissingCodes, TransferRefusal,
                         ::testing::Values(RefusedTransfer{"SameCategory", 4, 4, engine::context::kRefusedSameCategory},
                                           RefusedTransfer{"NoExisting", -1, 10, engine::context::kRefusedNoCategory},
                                           RefusedTransfer{"NoOldRates", 0, -1, engine::context::kRefusedNoCategory}),
                         [](const auto& info) { return std::string(info.param.name); });

// A malformed argument raises ValueTypeError instead of returning a status. The whole array has to
// be examined before the copy is sent, or a bad element would come to light with InvVat already
// changed. A null element raises, although an empty one is merely skipped.
TEST(ExecuteTaxTransfer, MalformedRateArgumentsRaiseBeforeAnyStatement) {
    ValueArray hugeBounds;
    // A single element at index 40000 puts both bounds above 32767, the largest signed 16-bit
    // value.
    hugeBounds.lowerBound = 40000;
    hugeBounds.elements = {Value(24.0)};
    const Value cases[] = {Value(), Value::null(), Value(24.0), Value("24"), Rates({Value("24")}),
                           Rates({Value::null()}), Value(std::move(hugeBounds)),
                           // Only the upper bound, 32768, lies beyond a 16-bit index.
                           Rates({Value(24.0), Value(13.0)}, 32767)};
    for (const Value& rates : cases) {
        // A new host for each case keeps the check for no statements tied to that case alone.
        RecordingHost host;
        auto locked = host.lockedObject();
        std::string error;
        EXPECT_THROW(engine::ExecuteTaxTransfer(rates, 0, 7, *locked, error), ValueTypeError);
        EXPECT_TRUE(host.statements.empty());
    }
}

}  // namespace
}  // namespace qor
