// The company's database dumped into a second throwaway server under the
// same name: a check or an undo that reaches the copy reaches other books,
// whatever the database is called there. The server as it names itself is
// part of the books' name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/sha256.h"
#include "json/json_value.h"
#include "qorvat_process_support.h"
#include "safety_net_rig.h"
#include "server/server_kind.h"
#include "support/shell_quote.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using qor::testing::ShellQuote;
using qorvat::ParseJson;

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class SecondServer : public FreshDatabase, public SafetyNetRig {
protected:
    SecondServer() : SafetyNetRig(kDatabase, {"night.json", "night.log", std::nullopt}) {}

    // The second server lives as long as the suite, in its own data
    // directory and on its own socket; the scripts' watcher stops it if
    // the test binary dies first.
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-second-server.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        const std::string up = "QOR_DB_WATCH_PID=" + std::to_string(getpid()) + " bash " +
                               ShellQuote(std::string(QOR_SOURCE_DIR) + "/scripts/mariadb-up.sh") + " " +
                               ShellQuote(directory) + " >/dev/null";
        ASSERT_EQ(Shell(up), 0) << "the second throwaway server did not start";
    }
    static void TearDownTestSuite() {
        Shell("bash " + ShellQuote(std::string(QOR_SOURCE_DIR) + "/scripts/mariadb-down.sh") + " " + ShellQuote(directory));
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    static std::string SecondSocket() { return directory + "/mysql.sock"; }
    static std::string SecondConnection() {
        std::string connection = ConfigFor(kDatabase).connection;
        const std::size_t at = connection.find(ThrowawayServer::Socket());
        return connection.replace(at, ThrowawayServer::Socket().size(), SecondSocket());
    }
    static std::shared_ptr<standin::StandinSession> ConnectSecond() {
        standin::StandinConfig c = ConfigFor(kDatabase);
        c.connection = SecondConnection();
        return standin::StandinSession::Connect(c);
    }

    // The company's database as it stands now, dumped into the second
    // server under the same name.
    void CopyToSecond() const {
        const std::string dump = "mariadb-dump --no-defaults --socket=" + ShellQuote(ThrowawayServer::Socket()) +
                                 " -uroot --triggers --routines --add-drop-database --databases " + kDatabase +
                                 " | mariadb --no-defaults --default-character-set=utf8mb4 --socket=" +
                                 ShellQuote(SecondSocket()) + " -uroot";
        ASSERT_EQ(Shell(dump), 0) << "the dump into the second server failed";
    }

    std::string ConfigOf(const std::string& name, const std::string& connection, const std::string& more = "") {
        return folder.Write(name, "connection = " + connection + "\n" + more).string();
    }

    ProcessResult Check(const std::vector<std::string>& more = {}) {
        std::vector<std::string> words{"--json"};
        words.insert(words.end(), more.begin(), more.end());
        return RunQorvat(CheckWords(words));
    }

    static std::string NameOf(standin::StandinSession& session) {
        return Column(session, qorvat::ServerNameQuery(qorvat::ServerKind::MariaDB)).at(0);
    }

    bool AnUndoCommitted() const {
        for (const JsonValue& record : Journal())
            if (record["procedure"].text() == "run undo" && record["outcome"].text() == "committed") return true;
        return false;
    }

    static std::string directory;
};

std::string SecondServer::directory;

// After the run the copy is made; then the company's own books are changed
// by hand. The copy still shows the run done, and a guard that knew only the
// database's name would take it for the company's.
TEST_F(SecondServer, ACheckOrAnUndoOnACopyElsewhereIsRefusedNamingBothServers) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    ASSERT_TRUE(ExitedWith(RunQorvat(RunWords({"run", "items", "--keys", "101", "--new-category", "2"})), 0));
    ASSERT_NO_FATAL_FAILURE(CopyToSecond());
    RunClient(kDatabase, "update material set vatctgr = 3 where aa = 101");
    const std::string company = NameOf(*Connect());
    const std::string copy = NameOf(*ConnectSecond());
    ASSERT_NE(company, copy);
    EXPECT_NE(company.find(ThrowawayServer::Directory()), std::string::npos) << company;

    const std::string companyConfig = config;
    config = ConfigOf("copy.conf", SecondConnection());
    for (const ProcessResult& refused : {Check(), RunQorvat(UndoWords("run", 1))}) {
        EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
        const std::string said = refused.out + refused.err;
        EXPECT_NE(said.find("taken on the server \"" + company + "\""), std::string::npos) << said;
        EXPECT_NE(said.find("the server \"" + copy + "\""), std::string::npos) << said;
    }
    // The copy was left as it was, and the journal says nothing was taken back.
    EXPECT_EQ(Column(*ConnectSecond(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"2"});
    EXPECT_FALSE(AnUndoCommitted());

    // The administrator who knows the two for one server renamed says so.
    const ProcessResult accepted = Check({"--same-server", company + "=" + copy});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
    // And the company's own books, changed by hand, do not hold.
    config = companyConfig;
    const ProcessResult own = Check();
    EXPECT_EQ(own.exitCode, 1) << own.out << own.err;
    EXPECT_EQ(ParseJson(own.out)["snapshot"]["server"].text(), company);
}

// A run recorded on the copy's server is another company's: it does not
// stand between the snapshot and the company's run.
TEST_F(SecondServer, ARunRecordedOnAnotherServerIsAnotherCompanys) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    ASSERT_NO_FATAL_FAILURE(CopyToSecond());
    const std::string companyConfig = config;
    config = ConfigOf("copy.conf", SecondConnection());
    ASSERT_TRUE(ExitedWith(RunQorvat(RunWords({"run", "items", "--keys", "102", "--new-category", "3"})), 0));
    config = companyConfig;
    ASSERT_TRUE(ExitedWith(RunQorvat(RunWords({"run", "items", "--keys", "101", "--new-category", "2"})), 0));
    const ProcessResult check = Check({"--run", "2"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// The server's own name changes under the administrator (a container's
// host name): the configuration names the server, and the records carry
// that name.
TEST_F(SecondServer, TheConfigurationNamesTheServerForTheRecords) {
    const std::string named = ConfigOf("named.conf", ConfigFor(kDatabase).connection, "server_name = company books\n");
    const std::string unnamed = config;
    config = named;
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    ASSERT_TRUE(ExitedWith(RunQorvat(RunWords({"run", "items", "--keys", "101", "--new-category", "2"})), 0));
    const std::string snapshot = ReadWhole(snapshotPath);
    EXPECT_NE(snapshot.find("\"server\":\"company books\""), std::string::npos);
    EXPECT_EQ(Journal().back()["server"].text(), "company books");

    config = unnamed;
    const ProcessResult refused = Check();
    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("taken on the server \"company books\", and this check would read the server \"" +
                               NameOf(*Connect()) + "\""),
              std::string::npos)
        << refused.err;
    config = named;
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// A snapshot written before the server was named (format 3) is still
// checked and undone: its database alone decides, and the report says so.
TEST_F(SecondServer, AFormatThreeSnapshotIsCheckedAndUndoneByItsDatabase) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    ASSERT_TRUE(ExitedWith(RunQorvat(RunWords({"run", "items", "--keys", "101", "--new-category", "2"})), 0));
    // The file as the qorvat before the upgrade wrote it, and its record as that one kept it.
    std::string text = ReadWhole(snapshotPath);
    const std::string was = qorvat::Sha256Hex(text);
    text.replace(text.find("{\"format\":4,"), 12, "{\"format\":3,");
    const std::size_t server = text.find(",\n\"server\":");
    ASSERT_NE(server, std::string::npos);
    text.erase(server, text.find(",\n", server + 1) - server);
    const std::string field = ",\n\"sha256\":\"";
    const std::size_t at = text.rfind(field);
    text = text.substr(0, at) + field + qorvat::Sha256Hex(text.substr(0, at)) + "\"}\n";
    WriteWhole(snapshotPath, text);
    std::string journal = ReadWhole(JournalPath());
    journal.replace(journal.find(was), was.size(), qorvat::Sha256Hex(text));
    WriteWhole(JournalPath(), journal);

    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const JsonValue report = ParseJson(check.out);
    EXPECT_TRUE(report["snapshot"]["server"].isNull());
    bool said = false;
    for (const JsonValue& w : report["warnings"].array()) said = said || w.text().find("names no server") != std::string::npos;
    EXPECT_TRUE(said) << check.out;
    const ProcessResult undo = RunQorvat(UndoWords("run", 1));
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 101"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace qor::dbtest
