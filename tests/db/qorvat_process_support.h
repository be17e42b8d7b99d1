// Running the qorvat program as a process, as a script would, and reading
// its plan back: the statements with their bound rates and row counts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_value.h"

namespace qor::dbtest {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// qorvat with these arguments; standard input is empty. Standard input is no
// terminal, so a run needs --yes: it is added after "run", as a script gives it.
ProcessResult RunQorvat(const std::vector<std::string>& arguments);
// The same, with the words exactly as given.
ProcessResult RunQorvatAsWritten(const std::vector<std::string>& arguments);
// qorvat on a pseudo-terminal, as a person runs it: once it has asked its
// question, answer is typed and Enter pressed. out holds all it wrote
// (standard output and error alike); exitCode as above.
ProcessResult RunQorvatOnTerminal(const std::vector<std::string>& arguments, const std::string& answer);

// One step of a person at the terminal: once waitFor has appeared, act is
// done (when set) and typed, if not empty, is typed with Enter (Ctrl+C,
// "\x03", without).
struct TerminalStep {
    std::string waitFor;
    std::function<void()> act;
    std::string typed;
};
// The steps in order; a step whose text never comes within 60 s fails the test.
ProcessResult RunQorvatOnTerminalWith(const std::vector<std::string>& arguments, const std::vector<TerminalStep>& steps);
// The same with standard output, and standard error when errPath is not
// empty, sent to files as `> outPath 2> errPath` sends them: out then holds
// what the terminal alone showed.
ProcessResult RunQorvatOnTerminalRedirected(const std::vector<std::string>& arguments,
                                            const std::vector<TerminalStep>& steps, const std::string& outPath,
                                            const std::string& errPath);
// The arguments with --yes after a leading "run".
std::vector<std::string> WithYes(std::vector<std::string> arguments);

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

using qorvat::JsonValue;
// The journal's records, one a line.
std::vector<JsonValue> JournalRecords(const std::string& path);
// The journal's runs, one record each, in the order their outcomes came. A
// run that committed wrote that it had begun, before its commit, and its
// outcome after it, under one id: each begun record must be followed by its
// outcome's, and each committed outcome preceded by its begun record (unless
// it notes the begun record missed); the outcome's record stands for the run.
std::vector<JsonValue> RunRecords(const std::string& path);

}  // namespace qor::dbtest
