/*
 * Starts the qorvat program as a child process for the tests and turns what it leaves behind into
 * values they can compare. Plain runs go through the shell with streams redirected to temporary
 * files, while runs that must answer a question get a pseudo-terminal and a list of steps. Both
 * wait for the child to end and delete its working folder before returning. The remaining
 * functions parse the journal and the printed report, and add test failures themselves where the
 * journal's records do not pair up.
 */
#include "qorvat_process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/shell_quote.h"
#include "support/strict_journal.h"

namespace qor::dbtest {
using qorvat::ParseJson;
using qor::testing::ShellQuote;

std::vector<JsonValue> JournalRecords(const std::string& path) {
    // Every record that a test reads back passes a reader that is not ours first.
    EXPECT_EQ(qor::testing::StrictJournalFaults({path}), "") << path;
    std::vector<JsonValue> records;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) records.push_back(ParseJson(line));
    return records;
}

// Pairs the journal's lines by id and returns one record per finished run, in the order the
// outcomes were written. The lines begun A, committed A, snapshot therefore give two records: the
// committed one and the snapshot.
std::vector<JsonValue> RunRecords(const std::string& path) {
    const std::vector<JsonValue> lines = JournalRecords(path);
    std::vector<std::string> openIds;
    std::vector<JsonValue> runs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const JsonValue& record = lines[i];
        const std::string where = path + ", line " + std::to_string(i + 1);
        // A snapshot's record changes nothing in the books and stands alone.
        if (record["procedure"].text() == "snapshot") {
            runs.push_back(record);
            continue;
        }
        const JsonValue* id = record.find("id");
        // Only the length of the id is checked. The faulty record is still returned, so a caller's
        // count of records stays meaningful beside the failure.
        if (!id || !id->isText() || id->text().size() != 32) {
            ADD_FAILURE() << where << ": a run's record with no id of 32 digits";
            runs.push_back(record);
            continue;
        }
        // A begun record must not carry an outcome yet; its id waits here until a later line with
        // the same id closes it.
        if (record.find("begun")) {
            EXPECT_EQ(record.find("outcome"), nullptr) << where;
            openIds.push_back(id->text());
            continue;
        }
        bool missedBegun = false;
        for (const JsonValue& m : record["missed"].array()) missedBegun = missedBegun || m.text() == "begun";
        const auto open = std::find(openIds.begin(), openIds.end(), id->text());
        // Only a committed run needs an earlier begun record, unless its own "missed" list says
        // that one was not written. A refused run may stand without it.
        if (open != openIds.end())
            openIds.erase(open);
        else if (record["outcome"].text() == "committed" && !missedBegun)
            ADD_FAILURE() << where << ": a committed run with no begun record before it";
        runs.push_back(record);
    }
    for (const std::string& id : openIds) ADD_FAILURE() << path << ": the run " << id << " began and no outcome follows";
    return runs;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The flag goes directly after the command: run switch becomes run --yes switch. A plan, or an
// empty list, passes unchanged.
std::vector<std::string> WithYes(std::vector<std::string> arguments) {
    if (!arguments.empty() && arguments[0] == "run") arguments.insert(arguments.begin() + 1, "--yes");
    return arguments;
}

ProcessResult RunQorvat(const std::vector<std::string>& arguments) { return RunQorvatAsWritten(WithYes(arguments)); }

ProcessResult RunQorvatAsWritten(const std::vector<std::string>& arguments) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The names depend on the process id alone, so calls within one process must not overlap. The
    // hostile input test builds the same ".cwd" path to check full paths in messages; change both
    // together.
    const std::string stem = (folder / ("qorvat-test-" + std::to_string(::getpid()))).string();
    // In a folder of its own: a plan or run without --log appends to the journal in the current folder.
    const std::filesystem::path current = stem + ".cwd";
    std::filesystem::create_directories(current);
    // Each word is quoted so that SQL with spaces, quotes or semicolons arrives as one argument.
    // The && keeps the program from running in the wrong folder if cd fails.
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

namespace {

// Reads what the terminal shows until want appears at from or after (empty:
// until the program closes it) or 60 s pass.
void ReadTerminal(int master, std::string& shown, const std::string& want, std::size_t from) {
    // Only polls that time out are counted, 600 of 100 ms each, so the limit is 60 s of silence in
    // total; a program that keeps printing is not cut off.
    for (int waited = 0; waited < 600;) {
        if (!want.empty() && shown.find(want, from) != std::string::npos) return;
        pollfd input{master, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready == 0) {
            ++waited;
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) return;  // EIO: the program closed its side
        shown.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

ProcessResult RunQorvatOnTerminalWith(const std::vector<std::string>& arguments, const std::vector<TerminalStep>& steps) {
    return RunQorvatOnTerminalRedirected(arguments, steps, "", "");
}

// Standard input always stays on the terminal; an empty path leaves that output there too.
// Whatever reaches the terminal is collected in out, both streams mixed, and err stays empty.
ProcessResult RunQorvatOnTerminalRedirected(const std::vector<std::string>& arguments,
                                            const std::vector<TerminalStep>& steps, const std::string& outPath,
                                            const std::string& errPath) {
    ProcessResult result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    const std::string slaveName = ::ptsname(master);
    const std::filesystem::path current =
        std::filesystem::temp_directory_path() / ("qorvat-tty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(current);
    std::vector<std::string> words{QORVAT_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers refer into words, which must not change until the child has called execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // After setsid the child has no controlling terminal, and opening this one without
        // O_NOCTTY makes it so on Linux. A typed Ctrl+C then reaches the program as SIGINT.
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave < 0 || ::chdir(current.c_str()) != 0) ::_exit(127);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        // Opened after chdir, so a relative path would land in the temporary folder that is
        // removed at the end.
        for (const auto& [path, stream] : {std::pair{outPath, 1}, std::pair{errPath, 2}}) {
            if (path.empty()) continue;
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file < 0) ::_exit(127);
            ::dup2(file, stream);
            ::close(file);
        }
        ::close(master);
        ::execv(QORVAT_PATH, argv.data());
        ::_exit(127);
    }
    // Each step waits for its text after where the step before it found its own.
    std::size_t from = 0;
    for (const TerminalStep& step : steps) {
        ReadTerminal(master, result.out, step.waitFor, from);
        const std::size_t found = result.out.find(step.waitFor, from);
        if (found == std::string::npos) {
            ADD_FAILURE() << "the terminal never showed \"" << step.waitFor << "\":\n" << result.out;
            break;
        }
        from = found + step.waitFor.size();
        // The action runs while the program waits at its prompt, before anything is typed. A step
        // with an action and no text types nothing; one with neither sends a bare Enter.
        if (step.act) step.act();
        if (!step.typed.empty() || !step.act) {
            // Ctrl+C goes alone, as a person presses it: no Enter after it.
            const std::string typed = step.typed == "\x03" ? step.typed : step.typed + "\n";
            EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        }
    }
    // Drains the output until the program closes the terminal, so that it cannot block on a full
    // buffer before exiting.
    ReadTerminal(master, result.out, "", 0);
    int status = 0;
    // A program that still waits after a minute has hung: it is ended, and the test fails.
    pid_t ended = 0;
    // Allows up to 10 s more, in 100 polls of 100 ms, for the exit itself.
    for (int i = 0; i < 100 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++i) ::usleep(100 * 1000);
    if (ended == 0) {
        ADD_FAILURE() << "qorvat did not end:\n" << result.out;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(master);
    std::filesystem::remove_all(current);
    // A program ended by a signal, the SIGKILL above included, is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult RunQorvatOnTerminal(const std::vector<std::string>& arguments, const std::string& answer) {
    return RunQorvatOnTerminalWith(arguments, {{"Να ξεκινήσει η εκτέλεση;", {}, answer}});
}

// A statement is a line starting with "[" that contains "] ", and the line after it is always
// consumed as its details. From "[1] update t set a = ?" followed by "? = 25, rows 3" come the SQL
// after the bracket, rate 25 and rows 3.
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
        // A dash after "rows " means no number to read, and the field keeps its default.
        if (const std::size_t rows = details.find("rows "); rows != std::string::npos && details[rows + 5] != '-')
            s.rows = std::stoll(details.substr(rows + 5));
        statements.push_back(s);
    }
    return statements;
}

}  // namespace qor::dbtest
