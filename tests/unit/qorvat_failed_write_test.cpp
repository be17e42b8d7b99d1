// Every command of qorvat fails a write the same way: exit 12, the full path
// of what could not be written and why, and no password of the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "cli/commands.h"
#include "journal/record_format.h"
#include "qorvat_safety_fixture.h"
#include "safety/snapshot/snapshot.h"
#include "support/temp_folder.h"

namespace qor::qorvat {
namespace {

constexpr const char* kPassword = "Zq7hunter2";
// Built from kPassword, so that the text searched for in the messages is exactly the one given on
// the line.
const std::string kConnect = std::string("DSN=books;UID=admin;PWD=") + kPassword;

struct Outcome {
    int code;
    std::string err;
};

// The caller supplies the output stream, so a test can pass one that fails; only the error text is
// captured here.
Outcome Qorvat(const std::vector<std::string>& words, std::ostream& out) {
    std::vector<const char*> argv;
    // The pointers lead into the caller's strings, which have to stay unchanged until RunQorvat
    // returns.
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::ostringstream err;
    const int code = RunQorvat(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, err.str()};
}

// Standard output on a full disk: every write fails.
class FullDisk : public std::streambuf {
protected:
    // With no buffer set, every single character put lands here, and eof tells the ostream that it
    // was not taken.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Text written as a block comes here instead. Taking 0 characters of it makes the ostream set
    // its bad state.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The members are public because the lambdas in the test reach them through a const FailedWrite&;
// a derived test class has no access to protected members that way.
class FailedWrite : public ::testing::Test {
public:
    void SetUp() override {
        // check and undo are given this snapshot. Without it they could stop at a file that cannot
        // be read, which is a usage error and not a failed write.
        safety::SaveSnapshot(safety::fixture::Books(), before);
        // A committed transfer of the add-in's, after the snapshot: one a check can place.
        journal::RunRecord run = safety::fixture::Record("NewVATApply", "2026-12-25T22:10:00.000+02:00");
        folder.Write("night.log", journal::FormatRecord(run));
    }

    // Must stay the first member: members are initialized in the order of declaration, and before
    // and journalPath are built from its path.
    testing::TempFolder folder;
    const std::string before = (folder.path() / "before.json").string();
    const std::string journalPath = (folder.path() / "night.log").string();
    const std::string codes = std::string(QOR_SOURCE_DIR) + "/tools/qorvat/ebooks_vat_codes.csv";
};

// Seven command lines meet two bad places, fourteen runs in all. Each spoils just one file, so the
// message can be tied to that file.
TEST_F(FailedWrite, EveryCommandGivesItsOwnCodeTheFullPathAndTheReasonAndNoPassword) {
    // Never created, so a file inside it has no folder to go to; the loop also checks that no
    // command creates it.
    const std::filesystem::path missing = folder.path() / "nodir";
    const std::filesystem::path aFolder = folder.path() / "taken";
    // A folder now holds the name the command is told to write, so the path exists but cannot be
    // opened as a file.
    std::filesystem::create_directory(aFolder);
    struct Place {
        const char* name;
        std::string path;  // where the file was to go
        std::string reason;
    };
    const std::vector<Place> places{
        {"a folder that does not exist", (missing / "x.out").string(),
         "cannot be written: its folder " + missing.string() + " does not exist"},
        {"a path that is a folder", aFolder.string(), "cannot be written: it is a folder"},
    };
    struct Case {
        const char* command;
        const char* what;  // the file the message names
        // A plain function pointer is enough because the lambdas capture nothing: the fixture
        // comes in as an argument and kConnect is at namespace scope.
        std::vector<std::string> (*words)(const FailedWrite&, const std::string& place);
    };
    const std::vector<Case> cases{
        {"plan", "the journal",
         [](const FailedWrite&, const std::string& p) {
             return std::vector<std::string>{"plan", "switch", "--connect", kConnect, "--journal", p};
         }},
        {"run", "the journal",
         [](const FailedWrite&, const std::string& p) {
             return std::vector<std::string>{"run", "--yes", "switch", "--connect", kConnect, "--journal", p};
         }},
        {"snapshot: its file", "the snapshot",
         [](const FailedWrite& t, const std::string& p) {
             // Here the snapshot's own file is the bad place and the journal is a good one; the
             // next case turns this round, so each of the command's two writes is seen to fail
             // alone.
             return std::vector<std::string>{"snapshot", "--connect", kConnect, "--out", p, "--journal", t.journalPath};
         }},
        {"snapshot: its record", "the journal",
         [](const FailedWrite& t, const std::string& p) {
             return std::vector<std::string>{"snapshot", "--connect", kConnect, "--out",
                                             (t.folder.path() / "after.json").string(), "--journal", p};
         }},
        {"check", "the report",
         [](const FailedWrite& t, const std::string& p) {
             return std::vector<std::string>{"check",     "--before", t.before, "--journal", t.journalPath, "--codes",
                                             t.codes,     "--out",    p,        "--connect", kConnect};
         }},
        {"plan undo", "the journal",
         [](const FailedWrite& t, const std::string& p) {
             // The bad place is also the journal in which run 1 would be looked up. The answer
             // must still be the failed write, not a run that is not found.
             return std::vector<std::string>{"plan", "undo", "--before", t.before, "--run", "1",
                                             "--journal", p, "--connect", kConnect};
         }},
        {"run undo", "the journal",
         [](const FailedWrite& t, const std::string& p) {
             return std::vector<std::string>{"run", "undo", "--yes", "--before", t.before, "--run", "1",
                                             "--journal", p, "--connect", kConnect};
         }},
    };
    for (const Case& c : cases) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(c.command) + ", " + place.name);
            std::ostringstream out;
            const Outcome o = Qorvat(c.words(*this, place.path), out);
            EXPECT_EQ(o.code, kExitWriteFailed) << o.err;
            // The message is checked as one piece. For plan and the first place it reads "qorvat:
            // the journal", then the path ending in nodir/x.out, then "cannot be written: its
            // folder", the path of nodir and "does not exist".
            EXPECT_NE(o.err.find(std::string("qorvat: ") + c.what + " " + place.path + " " + place.reason),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(o.err.find(kPassword), std::string::npos) << o.err;
            // Nothing was made in the file's place.
            EXPECT_FALSE(std::filesystem::exists(missing));
        }
    }
    // The journal command writes only its output: one that takes nothing fails the same way.
    FullDisk disk;
    std::ostream full(&disk);
    // The journal read here is the good one from SetUp, so only the output can fail. There is no
    // path to give, and the message names the standard output instead.
    const Outcome shown = Qorvat({"journal", journalPath}, full);
    EXPECT_EQ(shown.code, kExitWriteFailed) << shown.err;
    EXPECT_NE(shown.err.find("qorvat: the standard output cannot be written"), std::string::npos) << shown.err;
}

// A failure that is not a write keeps the code it always had.
TEST_F(FailedWrite, AWrongLineIsStillBadUsage) {
    std::ostringstream out;
    // none.json is never written, so the command fails on reading its input. That must give the
    // usage code, with the password still kept out of the message.
    const Outcome o = Qorvat({"plan", "undo", "--before", (folder.path() / "none.json").string(), "--run", "1",
                              "--journal", journalPath, "--connect", kConnect},
                             out);
    EXPECT_EQ(o.code, kExitUsage) << o.err;
    EXPECT_NE(o.err.find("cannot be read"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(kPassword), std::string::npos) << o.err;
}

}  // namespace
}  // namespace qor::qorvat
