/*
 * Runs a fixed sequence of SQL statements through the caller's business object, so that the old
 * rates live on under toOldCat while oldCat takes the new ones. ExecuteTaxTransfer checks the
 * codes, reads the rate array, then runs the steps in order and stops at the first non-zero
 * status. Before each step it stores that step's context in szErrorString, so a failure names its
 * table; after success the last context is still there, and the status alone tells the outcome.
 * Nothing here commits or rolls back, which leaves the end of the unit of work to the caller.
 */
#include "engine/tax_transfer.h"

#include <limits>
#include <vector>

#include "engine/error_contexts.h"
#include "engine/run_statement.h"
#include "engine/statuses.h"

namespace qor::engine {
namespace {

// A sales document still computed with the old rates: costed, not a Type1=12
// document, or a Type1=12 one that is transformed, cancelled or has moved stock.
constexpr const char* kDocumentStateCondition =
    "(UpdCost=1 or tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or (StockAction<>0 and "
    "(UpdPrice=1 or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))";

// Checks before narrowing, because a plain cast would wrap: 32767 passes, while 32768 throws
// instead of becoming -32768.
int16_t BoundAs16Bit(int32_t bound) {
    if (bound < std::numeric_limits<int16_t>::min() || bound > std::numeric_limits<int16_t>::max())
        throw ValueTypeError("the rate array's bounds do not fit a 16-bit index");
    return static_cast<int16_t>(bound);
}

// The category is the array index; the rate stays a Value so that it is bound to the statement in
// the numeric form the caller gave it.
struct RateToWrite {
    int16_t vatCategory;
    Value rate;
};

// Reads the whole array before anything runs, so that a malformed argument
// never leaves a half-done unit of work behind.
std::vector<RateToWrite> RatesToWrite(const Value& NewVatPercArr) {
    const ValueArray& rates = NewVatPercArr.asArray();
    const int16_t lower = BoundAs16Bit(rates.lowerBound);
    const int16_t upper = BoundAs16Bit(rates.upperBound());
    std::vector<RateToWrite> result;
    // The counter is wider than the bounds, so it can step past an upper bound of 32767 and end
    // the loop. An empty array has its upper bound one below the lower one, and nothing is read.
    for (int32_t i = lower; i <= upper; ++i) {
        // Elements are stored from 0 whatever the lower bound: with lower bound 1, category 3 is
        // element 2.
        const Value& element = rates.elements[static_cast<std::size_t>(i - lower)];
        if (element.isEmpty()) continue;  // an unset element compares as 0
        // Text, null or a nested array makes asDouble throw here, which ends the run before its
        // first statement.
        if (element.asDouble() > 0.0) result.push_back({static_cast<int16_t>(i), element});
    }
    return result;
}

}  // namespace

int32_t TransferTableCategory(int16_t oldCat, int16_t toOldCat, const std::string& table, const std::string& column,
                              HostBusinessObject& pLockedObj) {
    if (toOldCat == oldCat) return kStatusSuccess;
    return RunStatement(pLockedObj, "update " + table + " set " + column + " = " + std::to_string(toOldCat) +
                                        " where " + column + " = " + std::to_string(oldCat));
}

// Picks one of four statements by dialect and mode. In each, tbl stands for the sales document
// under test, so one selection text serves them all. In history mode the table argument is
// ignored, and the category compared is that of the document, not that of its history row.
int32_t TransferDocumentHeaders(const std::string& table, bool history, int16_t oldCat, int16_t toOldCat,
                                HostBusinessObject& pLockedObj) {
    const std::string selection = " tbl.TaxCat=" + std::to_string(oldCat) + " and " + kDocumentStateCondition;
    const std::string to = std::to_string(toOldCat);
    const bool oracle = pLockedObj.Session()->DatabaseKind() == kOracleDatabaseKind;
    std::string sql;
    // The Oracle forms test the joined tables in a correlated exists, because the update with a
    // from clause used further down is SQL Server syntax.
    if (oracle && history) {
        sql = "update HistDocHdSal set HistDocHdSal.TaxCat=" + to +
              " where exists(select 1 from DocHdSal tbl,DocParam where HistDocHdSal.DocumentAA=tbl.AA and "
              "tbl.ParamsCode = DocParam.Code and " +
              selection + ")";
    } else if (oracle) {
        sql = "update " + table + " tbl set tbl.TaxCat=" + to +
              " where exists(select 1 from DocParam where tbl.ParamsCode = DocParam.Code and " + selection + ")";
    } else if (history) {
        sql = "update HistDocHdSal set HistDocHdSal.TaxCat=" + to +
              " from HistDocHdSal inner join dochdsal tbl on HistDocHdSal.DocumentAA=tbl.AA " +
              " inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where " + selection;
    } else {
        sql = "update " + table + " set " + table + ".TaxCat=" + to + " from " + table + " tbl " +
              " inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where " + selection;
    }
    return RunStatement(pLockedObj, sql);
}

int32_t ExecuteTaxTransfer(const Value& NewVatPercArr, int16_t oldCat, int16_t toOldCat,
                           HostBusinessObject& pLockedObj, std::string& szErrorString) {
    if (oldCat < 0 || toOldCat < 0) {
        szErrorString = context::kRefusedNoCategory;
        return kStatusRefusedInput;
    }
    // Equal codes would duplicate every rate row and posting-model account of the category.
    if (oldCat == toOldCat) {
        szErrorString = context::kRefusedSameCategory;
        return kStatusRefusedInput;
    }
    // Read after the code checks, so a call with both a bad code and a malformed array returns the
    // refusal status and does not throw.
    const std::vector<RateToWrite> rates = RatesToWrite(NewVatPercArr);
    const std::string from = std::to_string(oldCat);
    const std::string to = std::to_string(toOldCat);

    // The current rates are copied before the new ones overwrite them.
    szErrorString = context::kTransferInsertInvVat;
    // With oldCat 1 and toOldCat 4, a row for VAT category 2 at 13 under tax category 1 gains a
    // twin at 13 under 4.
    int32_t status = RunStatement(pLockedObj, "insert into InvVat(VATCtgr, VATVal, TaxCat) select VATCtgr, VatVal, " +
                                                  to + " from InvVat where TaxCat=" + from);
    if (status != kStatusSuccess) return status;

    szErrorString = context::kTransferUpdateInvVat;
    for (const RateToWrite& rate : rates) {
        status = RunStatement(pLockedObj,
                              "Update InvVat set VATVal=? where TaxCat=" + from +
                                  " and VatCtgr=" + std::to_string(rate.vatCategory),
                              SingleParameter(rate.rate));
        if (status != kStatusSuccess) return status;
    }

    szErrorString = context::kHistDocHdSal;
    // History rows must go before the documents: they are found through their document's TaxCat,
    // and once the DocHdSal step has moved those documents to toOldCat this selection would no
    // longer match them.
    status = TransferDocumentHeaders("", true, oldCat, toOldCat, pLockedObj);
    if (status != kStatusSuccess) return status;

    szErrorString = context::kInvoicePrepClient;
    status = TransferTableCategory(oldCat, toOldCat, "InvPrC", "TaxCat", pLockedObj);
    if (status != kStatusSuccess) return status;

    szErrorString = context::kDocHdSal;
    status = TransferDocumentHeaders("DocHdSal", false, oldCat, toOldCat, pLockedObj);
    if (status != kStatusSuccess) return status;

    szErrorString = context::kAPMdlAcs;
    // Accounts are copied, not moved, since documents of both categories need them from now on.
    status = RunStatement(pLockedObj,
                          "insert into APMdlAcs(PostModelID, AccTypeAA, AccModelID, TaxCategory, AccountCode) select "
                          "PostModelID, AccTypeAA, AccModelID, " +
                              to + ", AccountCode from APMdlAcs where TaxCategory=" + from);
    if (status != kStatusSuccess) return status;

    szErrorString = context::kDocHdPur;
    return TransferTableCategory(oldCat, toOldCat, "DocHdPur", "TaxCat", pLockedObj);
}

}  // namespace qor::engine
