// A commit is never without a trace: qorvat writes that a run (or an undo)
// has begun just before its commit, so a process killed between the commit
// and its outcome's record leaves a record whose outcome is not known. The
// next check and undo refuse to pass over it until the administrator names
// it; named, it is taken as not committed, and its rows then show it did.
//
// The run waits inside its unit for document rows that the test holds;
// meanwhile a backup stage that blocks commits (and nothing else) is taken,
// the rows let go, and the run stops at its commit with its begun record
// written. The test takes the journal's lock and ends the stage: the commit
// goes through, the run waits for the journal, and there it is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <algorithm>
#include <regex>

#include "child_process.h"
#include "standin/host_unit_of_work.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// InnoDB refreshes what information_schema.innodb_trx shows only when it was
// last read more than 0.1 s ago: a faster poll would read the same rows.
constexpr milliseconds kTransactionPoll{250};

// The journal's lock as another writer holds it: the whole file, for writing.
// Held by this process only while it opens the file nowhere else (closing any
// other handle on the file would give the lock up).
class HeldJournal {
public:
    explicit HeldJournal(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &whole) == 0;
    }
    ~HeldJournal() {
        if (fd_ >= 0) close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

class BegunRecord : public UndoRig {
protected:
    // The lines of the journal that say a run began, of this procedure.
    std::size_t BegunLines(const std::string& procedure) {
        std::size_t count = 0;
        for (const JsonValue& record : JournalRecords(JournalPath()))
            if (record.find("begun") && record["procedure"].text() == procedure) ++count;
        return count;
    }
};

TEST_F(BegunRecord, ARunKilledAfterItsCommitLeavesATraceThatTheNextCheckWillNotPassOver) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::Restore);
    ASSERT_EQ(Check(run).exitCode, 0);

    // The purchase documents are held, so that the next run waits for them
    // inside its unit of work, past every read before it.
    auto holder = Connect();
    std::optional<standin::HostUnitOfWork> heldRows(std::in_place, *holder);
    ASSERT_FALSE(Rows(*holder, "select AA from DocHdPur for update").empty());
    auto blocker = Connect();
    const auto sql = [&](const std::string& statement) {
        int32_t unused = 0;
        ASSERT_EQ(blocker->ExecuteSql(statement, Value::null(), unused), 0) << statement;
    };
    std::vector<std::string> words{QORVAT_PATH, "run", "--yes"};
    for (const std::string& word :
         RunWords({"switch", "--new-cat", "10", "--to-new-cat", "0", "--old-cat", "0", "--to-old-cat", "9"}))
        words.push_back(word);
    ChildProcess second(QORVAT_PATH, words);
    ASSERT_TRUE(WaitUntil(
        [&] { return Rows(*blocker, "select 1 from information_schema.innodb_trx where trx_state = 'LOCK WAIT'").size() == 1; },
        seconds(60), kTransactionPoll));
    ASSERT_NO_FATAL_FAILURE(sql("backup stage start"));
    ASSERT_NO_FATAL_FAILURE(sql("backup stage block_commit"));
    heldRows.reset();
    ASSERT_TRUE(WaitUntil([&] { return BegunLines("run switch") == 1; }, seconds(60), milliseconds(20)))
        << ReadWholeFile(JournalPath());
    const auto beforeSecond = ChecksumsNow();
    {
        const HeldJournal held(JournalPath());
        ASSERT_TRUE(held.held());
        ASSERT_NO_FATAL_FAILURE(sql("backup stage end"));
        // The commit went through; the run now waits for the journal, at
        // most its bound of two seconds, and is killed there.
        ASSERT_TRUE(WaitUntil([&] { return ChecksumsNow() != beforeSecond; }, seconds(60), milliseconds(20)));
        second.Kill();
    }

    // The run's begun record is the last line; no outcome follows it.
    const std::vector<JsonValue> lines = JournalRecords(JournalPath());
    ASSERT_FALSE(lines.empty());
    const JsonValue& begun = lines.back();
    ASSERT_NE(begun.find("begun"), nullptr) << ReadWholeFile(JournalPath());
    EXPECT_EQ(begun.find("outcome"), nullptr);
    EXPECT_EQ(begun["procedure"].text(), "run switch");
    EXPECT_EQ(begun["statements"].array().size(), 16u);
    for (const JsonValue& s : begun["statements"].array()) EXPECT_EQ(s["status"].number(), 0) << s["sql"].text();
    const int second_run = run + 1;
    ASSERT_EQ(Journal().size(), static_cast<std::size_t>(second_run));

    // The check names it and stops; so does the undo.
    const std::regex named("run " + std::to_string(second_run) + " \\([^)]*, run switch, begun, outcome not known\\)");
    const ProcessResult check = Check(run);
    EXPECT_EQ(check.exitCode, 2) << check.out << check.err;
    EXPECT_TRUE(std::regex_search(check.err, named)) << check.err;
    EXPECT_NE(check.err.find("--pass-over"), std::string::npos) << check.err;
    const auto committed = CaptureHostTables(*Connect());
    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 2) << undo.out << undo.err;
    EXPECT_TRUE(std::regex_search(undo.err, named)) << undo.err;
    ExpectSameHostTables(committed, CaptureHostTables(*Connect()));

    // Passed over by name, it is taken as not committed: it did commit, and
    // the check of run 1 shows its rows as differences.
    const ProcessResult passed =
        RunQorvat(CheckWords({"--run", std::to_string(run), "--pass-over", std::to_string(second_run)}));
    EXPECT_EQ(passed.exitCode, 1) << passed.out << passed.err;

    // qorvat journal shows the run with its outcome not known.
    const ProcessResult shown = RunQorvat({"journal", JournalPath(), "--run", std::to_string(second_run)});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("outcome: not known"), std::string::npos) << shown.out;
}

// A run that commits leaves two lines and one run: the begun record, before
// the commit, and the outcome with the same id; --run N names it as before.
TEST_F(BegunRecord, ACompanionRunThatCommitsIsOneRunOfTwoRecords) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const ProcessResult first = RunQorvat(RunWords({"run", "switch", "--new-cat", "5", "--to-new-cat", "0", "--old-cat", "0",
                                                    "--to-old-cat", "9"}));
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    std::vector<JsonValue> lines;
    for (JsonValue& record : JournalRecords(JournalPath()))
        if (record["procedure"].text() != "snapshot") lines.push_back(std::move(record));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("begun"), nullptr);
    EXPECT_EQ(lines[0].find("outcome"), nullptr);
    EXPECT_EQ(lines[1]["outcome"].text(), "committed");
    EXPECT_EQ(lines[0]["id"].text(), lines[1]["id"].text());
    EXPECT_EQ(lines[0]["statements"].array().size(), lines[1]["statements"].array().size());
    EXPECT_EQ(Check(1).exitCode, 0);
    const ProcessResult table = RunQorvat({"journal", JournalPath()});
    EXPECT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 3) << table.out;  // heading, snapshot, run 1
    EXPECT_EQ(table.out.find("begun"), std::string::npos) << table.out;
}

}  // namespace
}  // namespace qor::dbtest
