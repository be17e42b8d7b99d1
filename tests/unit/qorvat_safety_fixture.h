// Small books and journal records for the safety net's tests: a few rows in
// each table, chosen so that each procedure's moves can be told apart.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "journal/record_format.h"
#include "json/json_value.h"
#include "safety/check/run_claim.h"
#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety::fixture {

inline TableRows Rows(const char* table, const char* column, std::initializer_list<std::pair<const char*, int>> rows) {
    TableRows t;
    t.table = table;
    t.keyColumn = "AA";
    t.categoryColumn = column;
    for (const auto& [key, category] : rows) t.rows.Set(key, category);
    return t;
}

inline FullRow RateRow(const char* key, int vat, const char* rate, int category) {
    return {{"AA", key}, {"VATCtgr", std::to_string(vat)}, {"VATVal", rate}, {"TaxCat", std::to_string(category)}};
}

inline FullRow PostingRow(const char* key, const char* model, int category, const char* account) {
    return {{"AA", key},
            {"PostModelID", model},
            {"AccTypeAA", "1"},
            {"AccModelID", "3"},
            {"TaxCategory", std::to_string(category)},
            {"AccountCode", account}};
}

// Categories: 0 normal regime in use, 1 reduced in use, 5 new rates, 7 and 8
// free for the old rates. Documents 100 and 102 meet the transfer's
// condition, 101 and 103 do not. History row 1 belongs to document 100 but
// carries category 3 of its own. Item 12 heads a group of 13, 14 and 17;
// item 15 is no head, so 16 is not its group's member.
inline Snapshot Books() {
    Snapshot s;
    s.serverTime = "2026-12-25T20:00:00.000000Z";
    s.target = "erp";
    s.databaseKind = 30;
    s.serverProduct = "MariaDB";
    s.taxCategories = {"Κανονικό", "Μειωμένο", "Απαλλαγή", "Ενδοκοινοτικό", "Τρίτες χώρες", "Νέοι συντελεστές"};
    s.rateRows = {{"1", RateRow("1", 0, "24", 0)}, {"2", RateRow("2", 1, "13", 0)}, {"3", RateRow("3", 2, "6", 0)},
                  {"4", RateRow("4", 0, "17", 1)}, {"5", RateRow("5", 1, "9", 1)},  {"6", RateRow("6", 2, "4", 1)},
                  {"7", RateRow("7", 0, "25", 5)}};
    s.postingRows = {{"1", PostingRow("1", "10", 0, "54.00.24")}, {"2", PostingRow("2", "10", 1, "54.00.17")},
                     {"3", PostingRow("3", "11", 0, "70.00.24")}};
    s.tables = {Rows("InvVat", "TaxCat", {{"1", 0}, {"2", 0}, {"3", 0}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 5}}),
                Rows("Client", "TaxCat", {{"1", 0}, {"2", 1}, {"3", 5}}),
                Rows("Supplier", "TaxCat", {{"1", 0}, {"2", 5}}),
                Rows("HistDocHdSal", "TaxCat", {{"1", 3}, {"2", 0}, {"3", 0}, {"4", 1}, {"5", 5}}),
                Rows("InvPrC", "TaxCat", {{"1", 0}, {"2", 1}, {"3", 5}}),
                Rows("DocHdSal", "TaxCat", {{"100", 0}, {"101", 0}, {"102", 1}, {"103", 5}}),
                Rows("APMdlAcs", "TaxCategory", {{"1", 0}, {"2", 1}, {"3", 0}}),
                Rows("DocHdPur", "TaxCat", {{"1", 0}, {"2", 1}, {"3", 5}}),
                Rows("material", "vatctgr", {{"12", 1}, {"13", 1}, {"14", 2}, {"15", 1}, {"16", 1}, {"17", 1}})};
    for (const auto& [key, document] :
         {std::pair{"1", "100"}, {"2", "101"}, {"3", "100"}, {"4", "102"}, {"5", "103"}})
        s.historyDocuments.Set(key, document);
    for (const char* key : {"100", "102", "103"}) s.documentsMeetingCondition.Insert(key, std::nullopt);
    s.items = {{"12", {1, std::nullopt, "1"}}, {"13", {1, "12", "0"}}, {"14", {2, "12", "0"}},
               {"15", {1, std::nullopt, "0"}}, {"16", {1, "15", "0"}}, {"17", {1, "12", "0"}}};
    s.checksums = {{"InvVat", "123"}};
    return s;
}

inline journal::CategoryInput Role(const char* role, int code) { return {role, code, ""}; }

inline journal::StatementRecord Ran(std::string sql) {
    journal::StatementRecord s;
    s.sql = std::move(sql);
    s.status = 0;
    return s;
}

// The copy of the rates that begins a regime's statements, as a run writes it.
inline journal::StatementRecord RatesCopy(int from, int to) {
    return Ran("insert into InvVat(VATCtgr, VATVal, TaxCat) select VATCtgr, VatVal, " + std::to_string(to) +
               " from InvVat where TaxCat=" + std::to_string(from));
}

// The statements of a switch as the engine sends them: table by table, the
// category in use's rows leave it before the new rates' rows take its code.
inline std::vector<journal::StatementRecord> SwitchStatements(int newCat, int oldCat, int toOldCat, int toNewCat) {
    std::vector<journal::StatementRecord> statements;
    const auto relabel = [](const TaxTable& t, int to, int from) {
        return Ran(std::string("update ") + t.name + " set " + t.categoryColumn + " = " + std::to_string(to) + " where " +
                   t.categoryColumn + " = " + std::to_string(from));
    };
    for (const TaxTable& t : kTaxTables) {
        statements.push_back(relabel(t, toOldCat, oldCat));
        statements.push_back(relabel(t, toNewCat, newCat));
    }
    return statements;
}

inline journal::RunRecord Record(const char* procedure, std::string time = "2026-12-25T22:10:00.000+02:00") {
    journal::RunRecord r;
    r.time = std::move(time);
    r.user = "admin";
    r.computer = "ERP-01";
    r.procedure = procedure;
    r.outcome = journal::Outcome::Committed;
    r.status = 0;
    return r;
}

inline RunClaim Claim(const journal::RunRecord& record, int number = 1) {
    return ClaimOf(ParseJson(journal::FormatRecord(record)), number);
}

// The transfer of the normal regime to new rates, its old ones kept under 7;
// the reduced regime keeps its rates.
inline RunClaim NormalTransfer() {
    journal::RunRecord r = Record("NewVATApply");
    r.categories = {Role("normalInUse", 0), Role("normalOldRatesTo", 7), Role("reducedInUse", 1),
                    Role("reducedOldRatesTo", 8)};
    r.rates = {{"normal", {25, 14, 0}}, {"reduced", {0, 0, 0}}};
    r.statements = {RatesCopy(0, 7)};
    return Claim(r);
}

}  // namespace qor::qorvat::safety::fixture
