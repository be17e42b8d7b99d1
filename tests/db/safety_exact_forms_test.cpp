// The smallest change of each type the server can store, made by hand after
// the run, on a column a site adds of its own: on a document the run moved
// (read through its digest) and on the rates and posting models (kept in
// full). Each is a difference to the check and a refusal to the undo, with
// qorvat's session in MariaDB's Oracle mode and in its native one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "safety/snapshot/snapshot.h"
#include "standin/standin_data_set.h"
#include "standin/standin_session.h"
#include "throwaway_server.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

struct SmallestChange {
    std::string name;
    std::string table;   // where the column is added
    std::string type;    // of the column
    std::string before;  // every row's value at the snapshot
    std::string after;   // one row's value after the run
    std::string row;     // which row: one the run moved, or one it did not touch
};

void PrintTo(const SmallestChange& c, std::ostream* os) { *os << c.name; }

// The document the rates' run moves, and rows of the full tables it leaves.
const char* const kMovedDocument = "AA = 1001";
const char* const kRateItLeaves = "TaxCat = 5 and VATCtgr = 0";
const char* const kPostingRow = "AA = 1";

const SmallestChange kChanges[] = {
    {"FloatSeventhDigit", "DocHdSal", "float", "1.2345678", "1.2345679", kMovedDocument},
    {"FloatHundredth", "DocHdSal", "float", "12345.67", "12345.68", kMovedDocument},
    {"DoubleLastBit", "DocHdSal", "double", "0.1", "0.10000000000000002", kMovedDocument},
    {"WidestDecimal", "DocHdSal", "decimal(65,30)", "34567890123456789012345.000000000000000000000000000001",
     "34567890123456789012345.000000000000000000000000000002", kMovedDocument},
    {"NegativeLongTime", "DocHdSal", "time(6)", "'-838:59:59.999999'", "'-838:59:59.999998'", kMovedDocument},
    {"DateTimeMicrosecond", "DocHdSal", "datetime(6)", "'2026-12-31 23:59:59.999999'", "'2026-12-31 23:59:59.999998'",
     kMovedDocument},
    {"TimestampMicrosecond", "DocHdSal", "timestamp(6) null", "'2026-06-30 12:00:00.000001'",
     "'2026-06-30 12:00:00.000002'", kMovedDocument},
    {"WideBit", "DocHdSal", "bit(64)", "b'1000000000000000000000000000000000000000000000000000000000000000'",
     "b'1000000000000000000000000000000000000000000000000000000000000001'", kMovedDocument},
    {"EnumValue", "DocHdSal", "enum('a','b')", "'a'", "'b'", kMovedDocument},
    {"SetMember", "DocHdSal", "set('x','y')", "'x'", "'x,y'", kMovedDocument},
    // Large objects, each hashed apart rather than joined into the row's text.
    {"NotesText", "DocHdSal", "mediumtext", "repeat('x', 70000)", "concat(repeat('x', 69999), 'y')", kMovedDocument},
    {"JsonDocument", "DocHdSal", "json", "'{\"a\":1}'", "'{\"a\":2}'", kMovedDocument},
    {"PostingDecimal", "APMdlAcs", "decimal(20,4)", "1234567890123456.0001", "1234567890123456.0002", kPostingRow},
    {"PostingDouble", "APMdlAcs", "double", "0.1", "0.10000000000000002", kPostingRow},
    {"PostingFloat", "APMdlAcs", "float", "12345.67", "12345.68", kPostingRow},
    {"PostingTime", "APMdlAcs", "time(6)", "'-100:00:00.000001'", "'-100:00:00.000002'", kPostingRow},
    {"RateDouble", "InvVat", "double", "0.1", "0.10000000000000002", kRateItLeaves},
    {"RateFloat", "InvVat", "float", "1.2345678", "1.2345679", kRateItLeaves},
    {"RateDecimal", "InvVat", "decimal(20,4)", "1234567890123456.0001", "1234567890123456.0002", kRateItLeaves},
};

// The session's mode, set by the driver at each connection of qorvat's.
struct Mode {
    std::string name, init;
};
const Mode kModes[] = {{"OracleMode", ""}, {"NativeMode", ";INITSTMT=SET SESSION sql_mode=TRADITIONAL"}};

class ExactForms : public UndoRig, public ::testing::WithParamInterface<std::tuple<SmallestChange, Mode>> {};

TEST_P(ExactForms, TheSmallestChangeIsADifferenceAndTheUndoRefuses) {
    const auto& [change, mode] = GetParam();
    const std::string connection = ConfigFor(kDatabase).connection + mode.init;
    standin::StandinConfig probe = ConfigFor(kDatabase);
    probe.connection = connection;
    const std::string sqlMode = standin::StandinSession::Connect(probe)->Query("select @@sql_mode")->rows().at(0).at(0).asText();
    ASSERT_EQ(sqlMode.find("ORACLE") == std::string::npos, !mode.init.empty()) << sqlMode;
    config = folder.Write("mode.conf", "connection = " + connection + "\n").string();

    Sql("alter table " + change.table + " add column SiteOwn " + change.type);
    Sql("update " + change.table + " set SiteOwn = " + change.before);
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    const ProcessResult clean = Check(run);
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;

    Sql("update " + change.table + " set SiteOwn = " + change.after + " where " + change.row);
    const ProcessResult check = Check(run);
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    const auto checksums = ChecksumsNow();
    const ProcessResult undo = Undo("run", run);
    EXPECT_NE(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(ChecksumsNow(), checksums) << "the undo changed the books: " << undo.out;
}

INSTANTIATE_TEST_SUITE_P(Types, ExactForms, ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

class CoverageRecord : public UndoRig {};

// On a real MariaDB every column a site adds is covered, a large object by
// its own hash, and the snapshot writes so per column; the check follows
// that record, and gives its verdict on the terminal's first line.
TEST_F(CoverageRecord, TheSnapshotRecordsHowEachColumnWasCoveredAndTheCheckFollowsIt) {
    Sql("alter table DocHdSal add column SiteNotes text, add column SiteData json, add column SiteRate float");
    Sql("update DocHdSal set SiteNotes = repeat('n', 5000), SiteData = '{\"a\":1}', SiteRate = 1.5");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const qorvat::safety::Snapshot before = qorvat::safety::LoadSnapshot(snapshotPath);
    const qorvat::safety::TableRows* documents = before.Table("DocHdSal");
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->notCovered.empty());
    std::map<std::string, qorvat::safety::Coverage> how;
    for (const qorvat::safety::ColumnCoverage& c : documents->coverage) how[c.column] = c.how;
    EXPECT_EQ(how.at("SiteNotes"), qorvat::safety::Coverage::Hash);
    EXPECT_EQ(how.at("SiteData"), qorvat::safety::Coverage::Hash);
    EXPECT_EQ(how.at("SiteRate"), qorvat::safety::Coverage::Form);
    EXPECT_EQ(how.count("AA"), 0u);

    const int run = Run(NightRun::NewRates);
    const ProcessResult clean = Check(run);
    ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out.rfind("the books hold: ", 0), 0u) << clean.out;
    Sql("update DocHdSal set SiteNotes = concat(repeat('n', 4999), 'm') where " + std::string(kMovedDocument));
    const ProcessResult check = Check(run);
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_EQ(check.out.rfind("the books differ", 0), 0u) << check.out;
}

}  // namespace
}  // namespace qor::dbtest
