#include "qorvat_process_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/shell_quote.h"
#include "support/strict_journal.h"

namespace qor::dbtest {
using companion::ParseJson;
using qor::testing::ShellQuote;

std::vector<JsonValue> JournalRecords(const std::string& path) {
    // Every record that a test reads back passes a reader that is not ours first.
    EXPECT_EQ(qor::testing::StrictJournalFaults({path}), "") << path;
    std::vector<JsonValue> records;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) records.push_back(ParseJson(line));
    return records;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult RunQorvat(const std::vector<std::string>& arguments) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = (folder / ("qorvat-test-" + std::to_string(::getpid()))).string();
    // In a folder of its own: a plan or run without --log appends to the journal in the current folder.
    const std::filesystem::path current = stem + ".cwd";
    std::filesystem::create_directories(current);
    std::string command = "cd " + ShellQuote(current.string()) + " && " + ShellQuote(QORVAT_PATH);
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    command += " </dev/null >" + ShellQuote(stem + ".out") + " 2>" + ShellQuote(stem + ".err");
    const int raw = std::system(command.c_str());
    ProcessResult result;
    result.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadWholeFile(stem + ".out");
    result.err = ReadWholeFile(stem + ".err");
    std::filesystem::remove(stem + ".out");
    std::filesystem::remove(stem + ".err");
    std::filesystem::remove_all(current);
    return result;
}

::testing::AssertionResult ExitedWith(const ProcessResult& result, int exitCode) {
    if (result.exitCode == exitCode) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit code " << result.exitCode << ", not " << exitCode << "\n"
                                         << result.out << result.err;
}

std::vector<PlannedStatement> ReportedStatements(const std::string& report) {
    std::vector<PlannedStatement> statements;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 4 || line[0] != '[') continue;
        const std::size_t close = line.find("] ");
        if (close == std::string::npos) continue;
        PlannedStatement s;
        s.sql = line.substr(close + 2);
        std::string details;
        std::getline(lines, details);
        if (const std::size_t rate = details.find("? = "); rate != std::string::npos)
            s.rate = std::stod(details.substr(rate + 4));
        if (const std::size_t rows = details.find("rows "); rows != std::string::npos && details[rows + 5] != '-')
            s.rows = std::stoll(details.substr(rows + 5));
        statements.push_back(s);
    }
    return statements;
}

}  // namespace qor::dbtest
