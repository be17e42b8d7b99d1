/*
 * Turns query results into text so that two states of the host tables can be compared with plain
 * string equality. Render makes the text of one value, Rows and Column build on it, and the dump
 * and the checksums both go through Rows over one shared table list. A test captures the state
 * before and after a step and hands both to ExpectSameHostTables.
 */
#include "table_rows.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "standin/standin_data_set.h"

namespace qor::dbtest {

std::string Render(const Value& value) {
    if (value.isNull()) return "NULL";
    if (value.isEmpty()) return "EMPTY";
    if (value.isText()) return value.asText();
    // Whole numbers lose their decimals, so 24.00 reads "24"; the rest get 17 significant digits,
    // enough to keep two different doubles apart.
    const double number = value.asDouble();
    // A wide decimal's double may be whole and still past a 64-bit integer.
    if (std::trunc(number) == number && std::fabs(number) < 9.2e18) return std::to_string(value.asInteger());
    std::ostringstream out;
    out.precision(17);
    out << number;
    return out.str();
}

std::vector<std::string> Rows(standin::StandinSession& session, const std::string& sql) {
    std::vector<std::string> result;
    const auto data = session.Query(sql);
    for (const auto& row : data->rows()) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + Render(row[c]);
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> Column(standin::StandinSession& session, const std::string& sql) {
    std::vector<std::string> result;
    const auto data = session.Query(sql);
    for (const auto& row : data->rows()) result.push_back(Render(row.at(0)));
    return result;
}

namespace {

// Each table with the column that orders its dump; the rows are compared in sequence, and without
// an order the server may return them in any.
constexpr const char* kHostTables[][2] = {
    {"IntRate", "AA"},    {"InvVat", "AA"},       {"Client", "AA"}, {"Supplier", "AA"},
    {"DocParam", "Code"}, {"DocHdSal", "AA"},     {"HistDocHdSal", "AA"}, {"InvPrC", "AA"},
    {"APMdlAcs", "AA"},   {"DocHdPur", "AA"},     {"material", "aa"}};

}  // namespace

std::map<std::string, std::vector<std::string>> DumpHostTables(standin::StandinSession& session) {
    std::map<std::string, std::vector<std::string>> dump;
    for (const auto& [table, key] : kHostTables)
        dump[table] = Rows(session, std::string("select * from ") + table + " order by " + key);
    return dump;
}

std::map<std::string, std::string> ChecksumHostTables(standin::StandinSession& session) {
    std::map<std::string, std::string> checksums;
    for (const auto& [table, key] : kHostTables) {
        // One row: the qualified table name and its checksum.
        const auto rows = Rows(session, std::string("checksum table ") + table);
        // "qor_test.InvVat|123" has its bar at 15, so the text from 16 on, "123", is kept.
        checksums[table] = rows.empty() ? "none" : rows.front().substr(rows.front().find('|') + 1);
    }
    return checksums;
}

HostTablesState CaptureHostTables(standin::StandinSession& session) {
    return {DumpHostTables(session), ChecksumHostTables(session)};
}

void ExpectSameHostTables(const HostTablesState& before, const HostTablesState& after) {
    for (const auto& [table, rows] : before.rows) EXPECT_EQ(after.rows.at(table), rows) << table << " changed";
    for (const auto& [table, checksum] : before.checksums) {
        // The server gives NULL for a table it cannot read, and two NULLs would otherwise pass as
        // equal.
        EXPECT_NE(checksum, "NULL") << table;
        EXPECT_EQ(after.checksums.at(table), checksum) << "the checksum of " << table << " changed";
    }
}

}  // namespace qor::dbtest
