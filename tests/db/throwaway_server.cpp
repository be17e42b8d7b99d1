/*
 * Starts and stops a private MariaDB server through shell scripts and fills databases on it
 * through the mariadb command-line client. The server's temporary directory is the shared state:
 * the socket path derives from it, and every client command and connection string uses that
 * socket. SetUp must therefore have run before anything else here is used. Databases are loaded by
 * the client, while the tests then work through ODBC sessions made from ConfigFor.
 */
#include "throwaway_server.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "support/shell_quote.h"

namespace qor::dbtest {
namespace {

std::string& DirectoryStorage() {
    static std::string directory;
    return directory;
}

using qor::testing::ShellQuote;

// The result is a wait status and not the plain exit code, so callers compare it only with 0.
int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string ShellOutput(const std::string& command) {
    // The pipe is closed by pclose on every way out, an exception while reading included.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) out += buffer.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string ClientCommand(const std::string& database) {
    // --no-defaults keeps the machine's own option files out, and the client accepts it only as
    // the first option. An empty database name selects none, as is needed before the database
    // exists.
    return "mariadb --no-defaults --default-character-set=utf8mb4 --socket=" + ShellQuote(ThrowawayServer::Socket()) +
           " -uroot " + (database.empty() ? "" : ShellQuote(database));
}

}  // namespace

const std::string& ThrowawayServer::Directory() { return DirectoryStorage(); }

void ThrowawayServer::SetUp() {
    // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-db-tests.XXXXXX").string();
    if (!mkdtemp(pattern.data())) GTEST_FAIL() << "cannot make a temporary directory";
    DirectoryStorage() = pattern;
    // This process's id goes to the script in the environment, for the watcher that stops the
    // server if the tests die.
    const std::string command = "QOR_DB_WATCH_PID=" + std::to_string(getpid()) + " bash " +
                                ShellQuote(std::string(QOR_SOURCE_DIR) + "/scripts/mariadb-up.sh") + " " +
                                ShellQuote(pattern) + " >/dev/null";
    if (Shell(command) != 0) {
        std::filesystem::remove_all(pattern);
        GTEST_FAIL() << "the throwaway MariaDB server did not start";
    }
}

void ThrowawayServer::TearDown() {
    Shell("bash " + ShellQuote(std::string(QOR_SOURCE_DIR) + "/scripts/mariadb-down.sh") + " " + ShellQuote(Directory()));
    std::error_code ignored;
    // The error_code overload does not throw on a failed removal, so cleanup cannot end the test
    // run with an exception.
    std::filesystem::remove_all(Directory(), ignored);
}

void RunClient(const std::string& database, const std::string& sql) {
    const std::string command = ClientCommand(database) + " -e " + ShellQuote(sql);
    // A failed ASSERT returns from this function only; a caller that must stop as well has to
    // check for the fatal failure itself.
    ASSERT_EQ(Shell(command), 0) << "the mariadb client failed on: " << sql;
}

void RunClientScript(const std::string& database, const std::string& path) {
    ASSERT_EQ(Shell(ClientCommand(database) + " < " + ShellQuote(path)), 0) << "the mariadb client failed on " << path;
}

void LoadFreshDatabase(const std::string& database) {
    // Sent with no database selected, since the one named may not exist yet. The scripts follow in
    // order of need: the tables first, then the rows and the fault triggers that rely on them.
    RunClient("", "drop database if exists " + database + "; create database " + database +
                      " character set utf8mb4 collate utf8mb4_unicode_ci");
    RunClientScript(database, std::string(QOR_SOURCE_DIR) + "/standin/sql/schema.sql");
    RunClientScript(database, std::string(QOR_SOURCE_DIR) + "/standin/sql/seed.sql");
    RunClientScript(database, std::string(QOR_DB_TEST_SQL_DIR) + "/faults.sql");
}

standin::StandinConfig ConfigFor(const std::string& database) {
    // Static, so the script that finds the driver runs once per test binary and not for each
    // configuration.
    static const std::string driver = ShellOutput("bash " + ShellQuote(std::string(QOR_SOURCE_DIR) + "/scripts/odbc-driver.sh"));
    standin::StandinConfig config;
    config.connection = "DRIVER=" + driver + ";SOCKET=" + ThrowawayServer::Socket() + ";DATABASE=" + database +
                        ";UID=root;CHARSET=utf8mb4";
    return config;
}

std::string ConnectionOfPasswordUser(const std::string& database, const std::string& password) {
    std::string quoted;
    // A quote is doubled for the SQL literal, so a'b becomes a''b; RunClient then quotes the whole
    // statement again for the shell.
    for (const char c : password) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    RunClient("", "create or replace user 'qorvat'@'localhost' identified by '" + quoted + "'; grant all on " +
                      database + ".* to 'qorvat'@'localhost'");
    std::string connection = ConfigFor(database).connection;
    // The 8 is the length of "UID=root", so this depends on ConfigFor writing exactly that text.
    connection.replace(connection.find("UID=root"), 8, "UID=qorvat");
    return connection;
}

void FreshDatabase::SetUp() {
    // Stops here if the load failed, leaving session null instead of connecting to a half-loaded
    // database.
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
    session = Connect();
}

std::shared_ptr<standin::StandinSession> FreshDatabase::Connect() const {
    return standin::StandinSession::Connect(ConfigFor(kDatabase));
}

}  // namespace qor::dbtest
