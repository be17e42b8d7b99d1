// A failure at any one statement of either procedure leaves every table as
// it was: the unit of work rolls back all that ran before it, the earlier
// regime's work included. A trigger on the statement's table signals when
// the row it touches matches the armed qor_fault row (see sql/faults.sql).
#include <gtest/gtest.h>

#include <optional>

#include "engine/error_contexts.h"
#include "engine_runs.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

enum class Procedure { RestoreSwitch, NewRatesBothRegimes };

// One armed fault together with the statement it has to hit. The first group of fields is written
// to qor_fault; the last two are compared with what the run reports.
struct FaultCase {
    std::string name;
    Procedure procedure;
    // The armed qor_fault row.
    std::string table;
    char event;  // 'U' update, 'I' insert
    std::optional<int> oldCat;
    // The category the row has after the statement: the destination for a move or a copy, but the
    // old category for a rate update, which leaves TaxCat alone.
    int newCat;
    std::optional<int> vatCtgr;
    // What must fail, and what szErrorString must then hold.
    std::string failingSqlStart;
    // Compared as a whole, while failingSqlStart need only match the beginning of the statement.
    std::string context;
};

// Names the case in GoogleTest's messages instead of its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Gives SQL text to be placed in the statement unquoted, so a missing value becomes a real NULL.
std::string Nullable(const std::optional<int>& v) { return v ? std::to_string(*v) : "NULL"; }

// Two cases for each of the eight tables, one for each update the switch makes there, so 16 in
// all. The category pair tells them apart: 0 to 10 trips the first, 5 to 0 the second.
std::vector<FaultCase> SwitchCases() {
    const char* const tables[][3] = {{"InvVat", "TaxCat", engine::context::kSwitchInvVat},
                                     {"Client", "TaxCat", engine::context::kSwitchClient},
                                     {"Supplier", "TaxCat", engine::context::kSwitchSupplier},
                                     {"HistDocHdSal", "TaxCat", engine::context::kHistDocHdSal},
                                     {"InvPrC", "TaxCat", engine::context::kInvoicePrepClient},
                                     {"DocHdSal", "TaxCat", engine::context::kDocHdSal},
                                     {"APMdlAcs", "TaxCategory", engine::context::kAPMdlAcs},
                                     {"DocHdPur", "TaxCat", engine::context::kDocHdPur}};
    std::vector<FaultCase> cases;
    for (const auto& [table, column, context] : tables) {
        const std::string t = table, c = column;
        cases.push_back({"Switch_" + t + "_OldToTen", Procedure::RestoreSwitch, t, 'U', 0, 10, std::nullopt,
                         "update " + t + " set " + c + " = 10 where " + c + " = 0", context});
        cases.push_back({"Switch_" + t + "_FiveToOld", Procedure::RestoreSwitch, t, 'U', 5, 0, std::nullopt,
                         "update " + t + " set " + c + " = 0 where " + c + " = 5", context});
    }
    return cases;
}

// Both regimes run in every one of these cases. A Reduced case therefore fails only after the
// Normal regime has done its work in the same unit, which is what shows that the earlier work is
// rolled back too.
std::vector<FaultCase> TransferCases() {
    std::vector<FaultCase> cases;
    for (const auto& [word, r] : {std::pair{"Normal", kNormal}, std::pair{"Reduced", kReduced}}) {
        const std::string w = word, from = std::to_string(r.oldCat), to = std::to_string(r.toOldCat);
        const auto add = [&](const std::string& step, const std::string& table, char event, std::optional<int> oldCat,
                             std::optional<int> vatCtgr, const std::string& sql, const char* context) {
            // An update with a VAT category is a rate update, and its row stays in the old
            // category: for kNormal the new category is then 0. Every other step ends in toOldCat,
            // here 10.
            cases.push_back({"Transfer" + w + "_" + step, Procedure::NewRatesBothRegimes, table, event, oldCat,
                             event == 'U' && vatCtgr ? r.oldCat : r.toOldCat, vatCtgr, sql, context});
        };
        // An inserted row has no earlier category, so oldCat stays empty and goes into the fault
        // row as NULL.
        add("InvVatCopy", "InvVat", 'I', std::nullopt, std::nullopt, "insert into InvVat(",
            engine::context::kTransferInsertInvVat);
        // A zero rate gets no case, as no update is expected for it: kNormal gives InvVatRate0 and
        // InvVatRate1, kReduced gives InvVatRate0 and InvVatRate2.
        for (std::size_t i = 0; i < r.newRates.size(); ++i)
            if (r.newRates[i] > 0)
                add("InvVatRate" + std::to_string(i), "InvVat", 'U', r.oldCat, static_cast<int>(i),
                    "Update InvVat set VATVal=? where TaxCat=" + from + " and VatCtgr=" + std::to_string(i),
                    engine::context::kTransferUpdateInvVat);
        add("HistDocHdSal", "HistDocHdSal", 'U', r.oldCat, std::nullopt,
            "update HistDocHdSal set HistDocHdSal.TaxCat=" + to, engine::context::kHistDocHdSal);
        add("InvPrC", "InvPrC", 'U', r.oldCat, std::nullopt, "update InvPrC set TaxCat = " + to,
            engine::context::kInvoicePrepClient);
        add("DocHdSal", "DocHdSal", 'U', r.oldCat, std::nullopt, "update DocHdSal tbl set tbl.TaxCat=" + to,
            engine::context::kDocHdSal);
        add("APMdlAcs", "APMdlAcs", 'I', std::nullopt, std::nullopt, "insert into APMdlAcs(",
            engine::context::kAPMdlAcs);
        add("DocHdPur", "DocHdPur", 'U', r.oldCat, std::nullopt, "update DocHdPur set TaxCat = " + to,
            engine::context::kDocHdPur);
    }
    return cases;
}

// The names become test names and must differ across both lists, which the prefixes Switch_ and
// Transfer ensure.
std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases = SwitchCases();
    for (FaultCase& c : TransferCases()) cases.push_back(std::move(c));
    return cases;
}

class FaultMatrix : public FreshDatabase, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultMatrix, AFailingStatementRollsBackEveryTable) {
    const FaultCase& fault = GetParam();
    int32_t out = 0;
    // The fault is armed before the observer is set, so this insert does not appear in ran.
    ASSERT_EQ(session->ExecuteSql("insert into qor_fault (tbl, ev, old_cat, new_cat, vat_ctgr) values ('" +
                                      fault.table + "', '" + std::string(1, fault.event) + "', " +
                                      Nullable(fault.oldCat) + ", " + std::to_string(fault.newCat) + ", " +
                                      Nullable(fault.vatCtgr) + ")",
                                  Value::null(), out),
              0)
        << session->LastError();
    // Taken after arming and before the run, so that the run alone can account for a difference.
    const auto before = CaptureHostTables(*Connect());

    std::vector<standin::StatementRecord> ran;
    session->SetStatementObserver([&](const standin::StatementRecord& r) { ran.push_back(r); });
    const RunOutcome outcome = fault.procedure == Procedure::RestoreSwitch ? RunSwitch(*session, {5, 0, 0, 10})
                                                                          : RunTransfers(*session, {kNormal, kReduced});
    // The observer holds a reference to the local ran, while the session belongs to the fixture
    // and outlives it, so it has to be removed before the test body ends.
    session->SetStatementObserver(nullptr);

    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.szErrorString, fault.context);
    // Has to stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(ran.empty());
    // The armed statement and no other failed, and nothing ran after it.
    EXPECT_EQ(ran.back().sql.rfind(fault.failingSqlStart, 0), 0u) << ran.back().sql;
    // The procedure must pass on the status of the failed statement itself, not one of its own.
    EXPECT_EQ(ran.back().status, outcome.status);
    // Tells the armed fault from some other error that happens to strike the same statement.
    EXPECT_NE(ran.back().error.find("injected fault"), std::string::npos) << ran.back().error;
    for (std::size_t i = 0; i + 1 < ran.size(); ++i) EXPECT_EQ(ran[i].status, 0) << ran[i].sql;
    EXPECT_FALSE(session->InUnitOfWork());

    // Read through a new connection, so the comparison does not depend on the state the failed run
    // left in its session.
    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, FaultMatrix, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
