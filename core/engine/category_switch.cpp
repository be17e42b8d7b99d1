#include "engine/category_switch.h"

#include <array>

#include "engine/error_contexts.h"
#include "engine/run_statement.h"
#include "engine/statuses.h"

namespace qor::engine {
namespace {

struct SwitchTable {
    const char* table;
    const char* column;
    const char* context;
};

// The order matters to a user reading the failure: it is the order of the report.
constexpr std::array<SwitchTable, 8> kSwitchTables{{
    {"InvVat", "TaxCat", context::kSwitchInvVat},
    {"Client", "TaxCat", context::kSwitchClient},
    {"Supplier", "TaxCat", context::kSwitchSupplier},
    {"HistDocHdSal", "TaxCat", context::kHistDocHdSal},
    {"InvPrC", "TaxCat", context::kInvoicePrepClient},
    {"DocHdSal", "TaxCat", context::kDocHdSal},
    {"APMdlAcs", "TaxCategory", context::kAPMdlAcs},
    {"DocHdPur", "TaxCat", context::kDocHdPur},
}};

std::string Relabel(const std::string& table, const std::string& column, int16_t to, int16_t from) {
    return "update " + table + " set " + column + " = " + std::to_string(to) + " where " + column + " = " +
           std::to_string(from);
}

}  // namespace

int32_t SwitchTableCategory(const SwitchCodes& codes, const std::string& table, const std::string& column,
                            HostBusinessObject& pLockedObj) {
    if (codes.newCat == codes.oldCat) return kStatusSuccess;
    // oldCat's rows leave their code before newCat's rows take one (in the
    // restore case, that very code).
    const int32_t status = RunStatement(pLockedObj, Relabel(table, column, codes.toOldCat, codes.oldCat));
    if (status != kStatusSuccess) return status;
    return RunStatement(pLockedObj, Relabel(table, column, codes.toNewCat, codes.newCat));
}

int32_t ExecuteSwitch(const SwitchCodes& codes, HostBusinessObject& pLockedObj, std::string& szErrorString) {
    if (codes.newCat < 0 || codes.toNewCat < 0 || codes.oldCat < 0 || codes.toOldCat < 0) {
        szErrorString = context::kRefusedNoCategory;
        return kStatusRefusedInput;
    }
    // newCat's rows would join oldCat's rows in toOldCat: old and new rates merged for good.
    if (codes.newCat != codes.oldCat && codes.toOldCat == codes.newCat) {
        szErrorString = context::kRefusedSameCategory;
        return kStatusRefusedInput;
    }
    int32_t status = kStatusSuccess;
    for (const SwitchTable& row : kSwitchTables) {
        szErrorString = row.context;
        status = SwitchTableCategory(codes, row.table, row.column, pLockedObj);
        if (status != kStatusSuccess) return status;
    }
    return status;
}

}  // namespace qor::engine
