// Running the qorvat program as a process, as a script would, and reading
// its plan back: the statements with their bound rates and row counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_value.h"

namespace qor::dbtest {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// qorvat with these arguments; standard input is empty.
ProcessResult RunQorvat(const std::vector<std::string>& arguments);

// Whether qorvat ended with this code; when not, the failure shows what it wrote.
::testing::AssertionResult ExitedWith(const ProcessResult& result, int exitCode);

struct PlannedStatement {
    std::string sql;
    std::optional<double> rate;
    long long rows = -1;  // -1: "rows -"
    bool operator==(const PlannedStatement&) const = default;
};

// The "[n] sql" lines of a report and the detail line under each.
std::vector<PlannedStatement> ReportedStatements(const std::string& report);

std::string ReadWholeFile(const std::string& path);

using companion::JsonValue;
// The journal's records, one a line.
std::vector<JsonValue> JournalRecords(const std::string& path);

}  // namespace qor::dbtest
