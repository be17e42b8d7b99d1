// The undo's own report on the terminal shows what the journal, the books
// and the driver wrote only escaped: terminal escape sequences, control
// characters, a right-to-left override and bytes that are no UTF-8 never
// reach it as they came.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "undo_rig.h"

namespace qor::dbtest {
namespace {

// An escape that clears the screen, the bell, the C1 introducer and a
// right-to-left override, and the same as the terminal must show it.
const std::string kHostile = "\x1b[2J\x07\xc2\x9b\xe2\x80\xae";
const std::string kShown = "\\u001b[2J\\u0007\\u009b\\u202e";

class UndoReportRig : public UndoRig {
public:
    void Execute(const std::string& sql) {
        int32_t unused = 0;
        ASSERT_EQ(Connect()->ExecuteSql(sql, Value::null(), unused), 0) << sql;
    }

    // The undo's configuration names another driver on the same database.
    void UseDriver(const std::string& driver) {
        const std::string connection =
            std::regex_replace(ConfigFor(kDatabase).connection, std::regex("DRIVER=[^;]*"), "DRIVER=" + driver);
        config = folder.Write("hostile.conf", "connection = " + connection + "\n").string();
    }

    void RewriteJournal(const std::function<std::string(const std::string&)>& edit) {
        const std::string text = ReadWholeFile(JournalPath());
        std::ofstream(JournalPath(), std::ios::binary | std::ios::trunc) << edit(text);
    }
};

struct Source {
    std::string name;
    // Done before the snapshot, and between the run and the undo.
    std::function<void(UndoReportRig&)> before, after;
    int exitCode;
    // Where the escaped text must stand in the report.
    std::string shown;
};

void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

class UndoReportText : public UndoReportRig, public ::testing::WithParamInterface<Source> {};

TEST_P(UndoReportText, ShowsWhatCameFromOutsideEscaped) {
    const Source& source = GetParam();
    source.before(*this);
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    source.after(*this);
    for (const char* mode : {"plan", "run"}) {
        SCOPED_TRACE(mode);
        const ProcessResult undo = Undo(mode, run);
        const std::string shown = undo.out + undo.err;
        EXPECT_EQ(undo.exitCode, source.exitCode) << shown;
        EXPECT_NE(shown.find(source.shown), std::string::npos) << shown;
        for (const std::string raw : {"\x1b", "\x07", "\xc2\x9b", "\xe2\x80\xae", "\xff"})
            EXPECT_EQ(shown.find(raw), std::string::npos) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromEachSource, UndoReportText,
    ::testing::Values(
        // A record edited by hand: the run's computer, and a line after it
        // with a byte that is no UTF-8, which is no record and is passed over.
        Source{"Journal", [](UndoReportRig&) {},
               [](UndoReportRig& t) {
                   t.RewriteJournal([](const std::string& text) {
                       return std::regex_replace(text, std::regex("\"computer\":\""),
                                                 "\"computer\":\"\\u001b[2J\\u0007\\u009b\\u202e") +
                              "{\"user\":\"\xff" + kHostile + "\"}\n";
                   });
               },
               0, "@" + kShown},
        // An account code of the books that the run copied, whose copy is
        // gone since: the refusal names the copy by its columns.
        Source{"Books",
               [](UndoReportRig& t) { t.Execute("update APMdlAcs set AccountCode = '70" + kHostile + "' where AA = 1"); },
               [](UndoReportRig& t) {
                   t.Execute("delete from APMdlAcs where TaxCategory = 10 and PostModelID = 1 and AccTypeAA = 1");
               },
               3, "AccountCode 70" + kShown},
        // The driver's message of a statement that a trigger refuses. The
        // server writes the controls of its own message as \001B, and what
        // it lets through, the override, is qorvat's to escape.
        Source{"Driver", [](UndoReportRig&) {},
               [](UndoReportRig& t) {
                   t.Execute("create trigger qor_hostile before update on DocHdSal for each row signal sqlstate "
                             "'45000' set message_text = 'stop" + kHostile + "'");
               },
               4, "stop\\001B[2J\\0007\\009B\\u202e"},
        // The driver manager's message, which echoes the driver it was asked
        // for as the configuration wrote it (but for the override, which its
        // narrow text cannot hold).
        Source{"DriverManager", [](UndoReportRig&) {},
               [](UndoReportRig& t) { t.UseDriver("{qor" + kHostile + "}"); },
               5, "Can't open lib 'qor\\u001b[2J\\u0007\\u009b"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
