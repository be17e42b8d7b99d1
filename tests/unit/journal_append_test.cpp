// The locked append of one record: on a file whose disk fills mid-write, on
// one that ends in a fragment, behind a lock that is never given up; first
// through the core's steps on a file of its own, then through the POSIX
// writer on real files, against a second process that holds the lock.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "journal/file_journal.h"
#include "journal/locked_append.h"
#include "journal/record_format.h"
#include "json/json_value.h"
#include "run_journal/posix_journal_file.h"
#include "support/temp_folder.h"

namespace qor {
namespace {

using journal::AppendLocked;
using journal::LockPatience;
using journal::LockTry;

// Builds the line with the formatter the journal itself uses. A filler above 0 puts that many
// characters into the key statement, which makes the record longer than the room a test leaves.
std::string Record(const std::string& procedure, std::size_t filler = 0) {
    journal::RunRecord record;
    record.procedure = procedure;
    if (filler) record.keyStatement = std::string(filler, 'k');
    return journal::FormatRecord(record);
}

// Each piece keeps its line feed, and a last piece without one is kept as it is: "a\nb" gives
// "a\n" and "b", and an empty text gives nothing. The pieces joined together are the text again.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The one place where these tests judge a record line as JSON.
bool IsRecord(const std::string& line) {
    // Both a text that does not parse and one that parses to something other than an object count
    // as no record.
    try {
        return std::holds_alternative<std::shared_ptr<qorvat::JsonValue::Object>>(qorvat::ParseJson(line).data);
    } catch (const std::exception&) {
        return false;
    }
}

// A journal file in memory, with a disk that can fill and a lock that can stay taken.
class FakeFile : public journal::JournalFile {
public:
    std::string content;
    int busyFor = 0;  // tries that find the lock taken; -1: every one
    bool lockFails = false;
    // Without a value the disk never fills. With one, each write uses it up.
    std::optional<std::size_t> room;  // bytes the disk still takes
    bool mayCut = true;
    bool endUnknown = false;
    int lockTries = 0, unlocks = 0, writes = 0;
    bool locked = false;

    LockTry TryLock(std::string& error) override {
        // Counted before the outcome is decided, so with busyFor at 5 tries 1 to 5 find the lock
        // taken and the sixth gets it.
        ++lockTries;
        if (lockFails) {
            error = "LockFileEx: Access denied (5)";
            return LockTry::Failed;
        }
        if (busyFor < 0 || lockTries <= busyFor) {
            error = "LockFileEx: locked by another process (33)";
            return LockTry::Busy;
        }
        locked = true;
        return LockTry::Taken;
    }
    void Unlock() noexcept override {
        locked = false;
        ++unlocks;
    }
    bool End(uint64_t& size, std::optional<char>& lastByte, std::string& error) override {
        if (endUnknown) {
            error = "ReadFile: Access denied (5)";
            return false;
        }
        size = content.size();
        // An empty file has no last byte, which is how the append can tell it from a file that
        // ends without a line feed.
        lastByte = content.empty() ? std::nullopt : std::optional<char>(content.back());
        return true;
    }
    bool Write(std::string_view text, std::string& error) override {
        ++writes;
        EXPECT_TRUE(locked) << "a write outside the lock";
        // Like a real short write, this keeps the part that fits and then reports failure: with
        // room for 100, the first 100 bytes stay in the file until they are cut off.
        const std::size_t fits = room ? std::min(*room, text.size()) : text.size();
        content.append(text.substr(0, fits));
        if (room) *room -= fits;
        if (fits == text.size()) return true;
        error = "write: No space left on device";
        return false;
    }
    bool CutBack(uint64_t size, std::string& error) override {
        EXPECT_TRUE(locked) << "a cut outside the lock";
        if (!mayCut) {
            error = "SetEndOfFile: Access denied (5)";
            return false;
        }
        // A refused cut returns before this and leaves the content untouched.
        content.resize(size);
        return true;
    }
};

// A clock that moves only when the writer pauses.
struct FakeClock {
    // With time moving only by the pauses asked for, the tests run without waiting and can compare
    // the time waited exactly.
    std::chrono::steady_clock::time_point at{};
    std::chrono::milliseconds paused{0};
    int pauses = 0;

    // Only the clock and the pause are replaced; bound and step keep their defaults. Both
    // functions point back to this object, so it has to outlive the patience it hands out.
    LockPatience Patience() {
        LockPatience patience;
        patience.now = [this] { return at; };
        patience.pause = [this](std::chrono::milliseconds span) {
            at += span;
            paused += span;
            ++pauses;
        };
        return patience;
    }
};

struct EndCase {
    const char* name;
    std::string before;
    std::string fresh;  // what comes between the old end and the record
};

class RecordStartsOnItsOwnLine : public ::testing::TestWithParam<EndCase> {};

TEST_P(RecordStartsOnItsOwnLine, WhateverTheFileEndsWith) {
    FakeFile file;
    file.content = GetParam().before;
    FakeClock clock;
    std::string error;
    const std::string record = Record("ERPDoActions");
    ASSERT_TRUE(AppendLocked(file, record, clock.Patience(), error)) << error;
    // The whole content is compared: the old text must stay byte for byte, even where it is a
    // fragment.
    EXPECT_EQ(file.content, GetParam().before + GetParam().fresh + record);
    EXPECT_TRUE(IsRecord(Lines(file.content).back()));
    EXPECT_FALSE(file.locked);
}

// A line feed is what counts as a line end. A lone carriage return does not, so "note\r" still
// gets "\r\n" before the record, while a note ending in "\n" gets nothing.
INSTANTIATE_TEST_SUITE_P(
    Ends, RecordStartsOnItsOwnLine,
    ::testing::Values(EndCase{"Empty", "", ""}, EndCase{"WholeRecord", Record("NewVATApply"), ""},
                      EndCase{"LineFeedOnly", "hand-written note\n", ""},
                      EndCase{"CutShortRecord", Record("NewVATApply").substr(0, 40), "\r\n"},
                      EndCase{"HandEditWithoutLineEnd", Record("NewVATApply") + "note", "\r\n"},
                      EndCase{"CarriageReturnOnly", "note\r", "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockedAppend, AWriteCutShortIsCutBackToTheSizeBeforeIt) {
    FakeFile file;
    file.content = Record("NewVATApply");
    const std::string before = file.content;
    // The record is over 5000 bytes, so 100 of them reach the file before the write fails and have
    // to be taken off again.
    file.room = 100;
    FakeClock clock;
    std::string error;
    EXPECT_FALSE(AppendLocked(file, Record("ERPDoActions", 5000), clock.Patience(), error));
    EXPECT_EQ(file.content, before);
    // The error has to give both the system's reason for the failed write and the news that the
    // file is back at its former size.
    EXPECT_NE(error.find("write: No space left on device"), std::string::npos) << error;
    EXPECT_NE(error.find("επανήλθε στο μέγεθος"), std::string::npos) << error;
    EXPECT_FALSE(file.locked);
}

TEST(LockedAppend, AFragmentThatCannotBeCutCostsNoOtherRecord) {
    // An append-only writer: the half record stays, and the next writer starts afresh.
    FakeFile file;
    file.content = Record("NewVATApply");
    file.mayCut = false;
    file.room = 100;
    FakeClock clock;
    std::string error;
    EXPECT_FALSE(AppendLocked(file, Record("ERPDoActions", 5000), clock.Patience(), error));
    EXPECT_NE(error.find("SetEndOfFile: Access denied"), std::string::npos) << error;
    EXPECT_NE(error.find("νέα γραμμή"), std::string::npos) << error;

    // The disk has room again, but the 100 bytes of the failed write are still at the end of the
    // file.
    file.room.reset();
    ASSERT_TRUE(AppendLocked(file, Record("UpdateVATCateg"), clock.Patience(), error)) << error;
    const std::vector<std::string> lines = Lines(file.content);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(IsRecord(lines[0]));
    EXPECT_FALSE(IsRecord(lines[1])) << "the fragment is a line of its own";
    // The 100 bytes that fitted, plus the "\r\n" that the next append put after them.
    EXPECT_EQ(lines[1].size(), 100u + 2);
    EXPECT_TRUE(IsRecord(lines[2]));
    EXPECT_EQ(qorvat::ParseJson(lines[2])["procedure"].text(), "UpdateVATCateg");
}

TEST(LockedAppend, ALockThatIsNeverFreeIsGivenUpAtTheBound) {
    FakeFile file;
    file.content = Record("NewVATApply");
    file.busyFor = -1;
    FakeClock clock;
    LockPatience patience = clock.Patience();
    std::string error;
    EXPECT_FALSE(AppendLocked(file, Record("ERPDoActions"), patience, error));
    // The pauses add up to exactly the bound, so the last one does not overrun it.
    EXPECT_EQ(clock.paused, patience.bound);
    EXPECT_GE(file.lockTries, static_cast<int>(patience.bound / patience.step));
    EXPECT_EQ(file.writes, 0);
    // A lock that was never taken must not be given back either.
    EXPECT_EQ(file.unlocks, 0);
    EXPECT_EQ(file.content, Record("NewVATApply"));
    EXPECT_NE(error.find("LockFileEx: locked by another process"), std::string::npos) << error;
    EXPECT_NE(error.find("κλειδωμένο από άλλον για 2 s"), std::string::npos) << error;
}

TEST(LockedAppend, ALockFreedWithinTheBoundIsTaken) {
    FakeFile file;
    file.busyFor = 5;
    FakeClock clock;
    std::string error;
    EXPECT_TRUE(AppendLocked(file, Record("ERPDoActions"), clock.Patience(), error)) << error;
    // Five busy tries, each followed by a pause, and the sixth takes the lock.
    EXPECT_EQ(file.lockTries, 6);
    EXPECT_EQ(clock.pauses, 5);
    EXPECT_EQ(file.unlocks, 1);
}

TEST(LockedAppend, ALockRefusedOutrightIsNotWaitedFor) {
    FakeFile file;
    file.lockFails = true;
    FakeClock clock;
    std::string error;
    EXPECT_FALSE(AppendLocked(file, Record("ERPDoActions"), clock.Patience(), error));
    EXPECT_EQ(file.lockTries, 1);
    EXPECT_EQ(clock.pauses, 0);
    // A refusal is no sign of another writer, so there is one try and no pause, and the system's
    // text comes back unchanged.
    EXPECT_EQ(error, "LockFileEx: Access denied (5)");
}

TEST(LockedAppend, TheProbeOnlyLocksAndAnUnreadableEndStillTakesTheRecord) {
    FakeFile file;
    file.content = "fragment";
    FakeClock clock;
    std::string error;
    // An empty text takes the lock and gives it back but writes nothing, not even a line end after
    // the fragment.
    EXPECT_TRUE(AppendLocked(file, "", clock.Patience(), error));
    EXPECT_EQ(file.content, "fragment");
    EXPECT_EQ(file.writes, 0);
    EXPECT_EQ(file.unlocks, 1);

    // When the end cannot be read the record still goes in, directly after what is there: without
    // the last byte there is no telling whether a line break is due.
    file.endUnknown = true;
    EXPECT_TRUE(AppendLocked(file, Record("ERPDoActions"), clock.Patience(), error));
    EXPECT_EQ(file.content, "fragment" + Record("ERPDoActions"));
}

// The writer passed in refuses every file, so both places are tried in order, and each reason
// stands at the same index as its place.
TEST(FileJournal, SaysWhyEachPlaceRefusedTheRecord) {
    journal::FileJournal journal(
        {"/first/QorERPSwitchTAXCategory.log", "/second/QorERPSwitchTAXCategory.log"},
        [](const std::filesystem::path& file, std::string_view, std::string& error) {
            error = "open: refused at " + file.parent_path().string();
            return false;
        },
        [] { return journal::Stamp{}; });
    const journal::AppendResult result = journal.Append(Record("ERPDoActions"));
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.places, journal.Places());
    EXPECT_EQ(result.reasons, (std::vector<std::string>{"open: refused at /first", "open: refused at /second"}));
}

// --- the POSIX writer on real files ---

// A second process that holds an fcntl write lock on the whole file, the
// kind Wine's server holds for a LockFileEx, until it is told to let go.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& file) {
        // Over the first pipe the child reports whether it has the lock; the second keeps it
        // waiting until the parent closes its end.
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of the writing end, or its read below would never
            // see the pipe close.
            close(release[1]);
            const int fd = open(file.c_str(), O_RDWR | O_CREAT, 0644);
            // Zeroed, so start and length are 0, which for fcntl means from the first byte to the
            // end of the file however far it grows.
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const char held = fd >= 0 && fcntl(fd, F_SETLKW, &whole) == 0 ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1) _exit(1);
            char ignored;
            while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            // Leaves without running the exit handlers copied from the test process. The lock goes
            // with the process.
            _exit(0);
        }
        // Without this the read below could wait forever if the child died before reporting.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char held = 'n';
        held_ = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { Release(); }

    bool held() const { return held_; }
    // Closing the pipe ends the child's read, and waiting for its exit makes sure the lock is gone
    // on return. Both fields are reset, so the destructor may call this again after a test has.
    void Release() {
        if (release_ >= 0) close(release_);
        release_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// fcntl locks belong to a process and never conflict within it, so the holder has to be a second
// one.
TEST(PosixJournalFile, AnotherProcessesRecordLockIsWaitedForWithinTheBoundOnly) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder.Write("QorERPSwitchTAXCategory.log", Record("NewVATApply"));
    LockHolder holder(file);
    ASSERT_TRUE(holder.held());
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(posix::AppendWholeRecord(file, Record("ERPDoActions"), error));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The time is printed for the reader and not checked.
    std::printf("# gave up after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    EXPECT_NE(error.find("fcntl:"), std::string::npos) << error;
    EXPECT_NE(error.find("η εγγραφή εγκαταλείφθηκε"), std::string::npos) << error;
    EXPECT_EQ(folder.Read("QorERPSwitchTAXCategory.log"), Record("NewVATApply"));

    // Once the holder is gone the same append succeeds, and the record given up before has left
    // nothing behind.
    holder.Release();
    EXPECT_TRUE(posix::AppendWholeRecord(file, Record("ERPDoActions"), error)) << error;
    EXPECT_EQ(folder.Read("QorERPSwitchTAXCategory.log"), Record("NewVATApply") + Record("ERPDoActions"));
}

TEST(PosixJournalFile, AFullFileSystemLeavesTheFileAsItWas) {
    // A file size limit stands in for a full disk: the write stops part way.
    testing::TempFolder folder;
    const std::string before = Record("NewVATApply");
    const std::filesystem::path file = folder.Write("QorERPSwitchTAXCategory.log", before);
    // The limit applies to a whole process, so it is set in a child and the test process stays
    // free of it.
    const pid_t child = fork();
    if (child == 0) {
        // Going over the limit raises this signal, which by default ends the process. Ignored, it
        // lets the write return an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // Leaves 4096 bytes beyond the present content, while the record has more than 70000, so
        // the write has to stop part way.
        const rlimit limit{before.size() + 4096, before.size() + 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        std::string error;
        const bool written = posix::AppendWholeRecord(file, Record("ERPDoActions", 70000), error);
        const bool told = error.find("write: File too large") != std::string::npos &&
                          error.find("επανήλθε στο μέγεθος") != std::string::npos;
        // The result travels in the exit code, since expectations recorded in the child would not
        // reach the parent.
        _exit(written ? 1 : told ? 0 : 2);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway, 2: the reason was not told, 3: no limit";
    EXPECT_EQ(folder.Read("QorERPSwitchTAXCategory.log"), before);
}

TEST(PosixJournalFile, AFragmentAtTheEndIsLeftOnALineOfItsOwn) {
    testing::TempFolder folder;
    // The first 55 characters of a record, without its line end.
    const std::string fragment = Record("NewVATApply").substr(0, 55);
    const std::filesystem::path file = folder.Write("QorERPSwitchTAXCategory.log", fragment);
    std::string error;
    ASSERT_TRUE(posix::AppendWholeRecord(file, Record("ERPDoActions"), error)) << error;
    const std::vector<std::string> lines = Lines(folder.Read("QorERPSwitchTAXCategory.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], fragment + "\r\n");
    EXPECT_TRUE(IsRecord(lines[1]));
}

}  // namespace
}  // namespace qor
