// The undo of a run made through the add-in's dialogs: the server's own
// checksum of every table is the snapshot's again afterwards; a document
// written between the run and the undo stays; history rows go back to their
// own categories, not their document's; a plan changes nothing; an undo that
// could not be exact is refused, and a failure at any of its statements rolls
// all of it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "safety/snapshot/snapshot.h"
#include "undo_rig.h"

namespace qor::dbtest {
namespace {

class UndoCycle : public UndoRig, public ::testing::WithParamInterface<NightRun> {};

// The undo's record: last in the journal, naming the run it took back.
void ExpectUndoRecord(const std::vector<JsonValue>& journal, int run, const std::string& outcome) {
    ASSERT_FALSE(journal.empty());
    const JsonValue& last = journal.back();
    EXPECT_EQ(last["procedure"].text(), outcome == "planned" ? "plan undo" : "run undo");
    EXPECT_EQ(last["outcome"].text(), outcome);
    EXPECT_EQ(last["inputs"]["undoes"]["run"].number(), run);
    EXPECT_EQ(last["inputs"]["undoes"]["procedure"].text(), journal.at(run - 1)["procedure"].text());
    EXPECT_EQ(last["inputs"]["undoes"]["time"].text(), journal.at(run - 1)["time"].text());
}

TEST_P(UndoCycle, TheChecksumOfEveryTableIsTheSnapshotsAgain) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(GetParam());
    const auto afterRun = CaptureHostTables(*Connect());
    ASSERT_NE(afterRun.checksums, atSnapshot.checksums) << "the run changed nothing";
    ASSERT_EQ(Check(run).exitCode, 0) << Check(run).out;

    // The plan sends every statement and keeps none of them.
    const ProcessResult plan = Undo("plan", run);
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    EXPECT_FALSE(ReportedStatements(plan.out).empty()) << plan.out;
    for (const PlannedStatement& s : ReportedStatements(plan.out)) EXPECT_GT(s.rows, 0) << s.sql;
    ExpectSameHostTables(afterRun, CaptureHostTables(*Connect()));
    ExpectUndoRecord(Journal(), run, "planned");

    const ProcessResult undo = Undo("run", run);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("outcome: committed"), std::string::npos) << undo.out;
    EXPECT_EQ(ReportedStatements(undo.out), ReportedStatements(plan.out));
    const auto checksums = SnapshotChecksums();
    EXPECT_EQ(checksums.size(), 9u);
    EXPECT_EQ(ChecksumsNow(), checksums);
    ExpectSameHostTables(atSnapshot, CaptureHostTables(*Connect()));
    ExpectUndoRecord(Journal(), run, "committed");

    // The books are the snapshot's: the run's check no longer holds, and a second undo is refused.
    EXPECT_EQ(Check(run).exitCode, 1);
    // The check that looks for the run itself leaves the undo's records out: it still finds the one run.
    const ProcessResult found = Check(std::nullopt);
    EXPECT_EQ(found.exitCode, 1) << found.out << found.err;
    EXPECT_EQ(found.out.rfind("the books differ", 0), 0u) << found.out;
    EXPECT_NE(found.out.find("\nrun " + std::to_string(run) + ": "), std::string::npos) << found.out;
    const ProcessResult again = Undo("run", run);
    EXPECT_EQ(again.exitCode, 3) << again.out << again.err;
    EXPECT_NE(again.err.find("refused: the check of run " + std::to_string(run) + " does not hold"), std::string::npos)
        << again.err;
    ExpectSameHostTables(atSnapshot, CaptureHostTables(*Connect()));
}

// A sales document, and for the item change an item, written between the
// run and the undo under the category in use: the undo leaves them, and
// without them the books are the snapshot's to the byte.
TEST_P(UndoCycle, ADocumentWrittenAfterTheRunStays) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(GetParam());
    const std::string document =
        "(2001, 'ΤΠ-2001', '2026-12-25', 1, 2, 1, 0, 0, 0, 50.00, 12.00)";
    Sql("insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, FlagTrans, CancelAct, TaxCat, "
        "NetValue, VatValue) values " + document);
    Sql("insert into HistDocHdSal (AA, DocumentAA, ChangeDate, TaxCat, Descr) values (901, 2001, '2026-12-25', 0, 'Νέο')");
    Sql("insert into material (aa, code, name, vatctgr, grguideaa, GrGuide) values (501, 'ΝΕΟ-1', 'Νέο είδος', 3, 1, 0)");
    ASSERT_EQ(Check(run).exitCode, 0) << "later rows are no difference";

    const ProcessResult undo = Undo("run", run);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("written after the run, left as they are: DocHdSal 1 (keys 2001)"), std::string::npos)
        << undo.out;
    auto fresh = Connect();
    EXPECT_EQ(Rows(*fresh, "select TaxCat from DocHdSal where AA = 2001"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(*fresh, "select TaxCat from HistDocHdSal where AA = 901"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(*fresh, "select vatctgr from material where aa = 501"), std::vector<std::string>{"3"});

    Sql("delete from HistDocHdSal where AA = 901");
    Sql("delete from DocHdSal where AA = 2001");
    Sql("delete from material where aa = 501");
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

INSTANTIATE_TEST_SUITE_P(EachProcedure, UndoCycle,
                         ::testing::Values(NightRun::NewRates, NightRun::Restore, NightRun::Items),
                         [](const auto& info) { return Name(info.param); });

class UndoOfTheNewRates : public UndoRig {};

// History rows under another category than their document's move with the
// document; the undo puts each back under its own.
TEST_F(UndoOfTheNewRates, PutsEachHistoryRowBackUnderItsOwnCategory) {
    // Document 1001 (category 0) and 1010 (category 1) both move; their history rows 2 and 14 had other categories.
    Sql("update HistDocHdSal set TaxCat = 3 where AA = 2");
    Sql("update HistDocHdSal set TaxCat = 5 where AA = 14");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    EXPECT_EQ(Rows(*Connect(), "select AA, TaxCat from HistDocHdSal where AA in (1, 2, 14) order by AA"),
              (std::vector<std::string>{"1|10", "2|10", "14|11"}));
    ASSERT_EQ(Check(run).exitCode, 0);

    const ProcessResult undo = Undo("run", run);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Rows(*Connect(), "select AA, TaxCat from HistDocHdSal where AA in (1, 2, 14) order by AA"),
              (std::vector<std::string>{"1|0", "2|3", "14|5"}));
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

// The companion's own runs are taken back the same way, from the journal
// they were logged to; the item change named by a statement too.
struct CompanionRun {
    std::string name;
    std::vector<std::string> words;
    // The check's verdict.
    int checked = 0;
};

void PrintTo(const CompanionRun& c, std::ostream* os) { *os << c.name; }

class UndoOfACompanionRun : public UndoRig, public ::testing::WithParamInterface<CompanionRun> {};

TEST_P(UndoOfACompanionRun, GivesBackTheSnapshotsChecksums) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const ProcessResult run = RunQorvat(RunWords(GetParam().words));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_NE(ChecksumsNow(), SnapshotChecksums()) << "the run changed nothing";
    ASSERT_EQ(Check(1).exitCode, GetParam().checked);

    const ProcessResult undo = Undo("run", 1);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
    ExpectUndoRecord(Journal(), 1, "committed");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UndoOfACompanionRun,
    ::testing::Values(CompanionRun{"Transfer", {"run", "transfer", "--normal-rates", "24,13,6", "--normal-to", "7",
                                                "--reduced-rates", "17,,4", "--reduced-to", "8"}},
                      CompanionRun{"SwitchOntoAnotherCode", {"run", "switch", "--new-cat", "5", "--to-new-cat", "0",
                                                             "--old-cat", "0", "--to-old-cat", "9"}},
                      CompanionRun{"ItemsByAStatement", {"run", "items", "--select",
                                                         "select aa from material where aa > 100", "--new-category",
                                                         "0"}}),
    [](const auto& info) { return info.param.name; });

// The add-in's item change whose statement chooses other items once the run
// is done: run again on today's rows it would choose none, and its record
// names no keys. The check proves every other row, lists the items that
// moved from the old category to the new as the statement's, and says so
// apart from "the books hold"; the undo takes back the items named from that
// list and gives the snapshot back.
TEST_F(UndoOfACompanionRun, ItemsChosenByAStatementHoldBarTheirChoice) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    Reconnect([](standin::StandinConfig& c) {
        c.selectedKeys = "select aa from material where vatctgr = 1";
        c.selectedCount = 1;
    });
    rig.forms.WhenShown("UpdateVATCategFrm", [](headless::HeadlessForm& f) {
        EXPECT_TRUE(f.UserChoose("cmbNewVATCateg", 3));
        EXPECT_TRUE(f.UserClick("cmdVATCategChange"));
    });
    ASSERT_EQ(rig.entry.UpdateVATCateg(session, session->Selection(), nullptr), 0);

    const ProcessResult check = Check(1);
    EXPECT_EQ(check.exitCode, 9) << check.out << check.err;
    EXPECT_NE(check.out.find("the books hold but for the choice of the items"), std::string::npos) << check.out;
    // Each VAT category by the host's name, as the plan of the run showed it.
    EXPECT_NE(check.out.find("(1 ΟΜ-ΓΑΛ Ομάδα γαλακτοκομικών: 1 Μειωμένος -> 3 Απαλλαγή, 11 ΓΑΛ-001 Γάλα φρέσκο "
                             "πλήρες 1 λίτρο: 1 Μειωμένος -> 3 Απαλλαγή, 12 ΓΑΛ-002 Γιαούρτι στραγγιστό 1 κιλό: "
                             "1 Μειωμένος -> 3 Απαλλαγή, 101 ΕΙΔ-101 Καφές ελληνικός 200 γρ.: 1 Μειωμένος -> 3 "
                             "Απαλλαγή, 102 ΕΙΔ-102 Ζάχαρη λευκή 1 κιλό: 1 Μειωμένος -> 3 Απαλλαγή)"),
              std::string::npos)
        << check.out;
    const std::string page = ReadWholeFile((folder.path() / "report.html").string());
    EXPECT_NE(page.find("ΣΥΜΦΩΝΟΥΝ ΕΚΤΟΣ ΑΠΟ ΤΗΝ ΕΠΙΛΟΓΗ ΤΩΝ ΕΙΔΩΝ"), std::string::npos);
    EXPECT_EQ(page.find("ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ"), std::string::npos) << "never \"the books hold\"";

    // Any other row changed by hand is still a difference.
    Sql("update material set vatctgr = 0 where aa = 16");
    EXPECT_EQ(Check(1).exitCode, 1);
    Sql("update material set vatctgr = 2 where aa = 16");

    const ProcessResult undo = RunQorvat(UndoWords("run", 1, {"--items", "1,11,12,101,102"}));
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("check of the run: holds but for the choice of the items"), std::string::npos) << undo.out;
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

struct Refusal {
    std::string name;
    NightRun run;
    // Done by hand between the run and the undo.
    std::vector<std::string> change;
    // What the refusal must name: table, category and keys.
    std::string reason;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class UndoRefused : public UndoRig, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UndoRefused, NamesTableCategoryAndKeysAndChangesNothing) {
    const Refusal& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(c.run);
    for (const std::string& statement : c.change) Sql(statement);
    const auto before = CaptureHostTables(*Connect());

    for (const char* mode : {"plan", "run"}) {
        SCOPED_TRACE(mode);
        const ProcessResult undo = Undo(mode, run);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE(undo.err.find(c.reason), std::string::npos) << undo.err;
        EXPECT_NE(undo.out.find("outcome: refused (nothing was changed)"), std::string::npos) << undo.out;
        EXPECT_EQ(ReportedStatements(undo.out), std::vector<PlannedStatement>{}) << "no statement was sent";
        ExpectSameHostTables(before, CaptureHostTables(*Connect()));
        const JsonValue last = Journal().back();
        EXPECT_EQ(last["outcome"].text(), "refused");
        EXPECT_NE(last["detail"].text().find(c.reason), std::string::npos) << last["detail"].text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoRefused,
    ::testing::Values(
        // Taking the copied rates from category 10 would leave this document without rates.
        Refusal{"ADocumentWrittenUnderTheOldRatesCategory", NightRun::NewRates,
                {"insert into DocHdSal (AA, DocNum, DocDate, ClientAA, ParamsCode, Type1, FlagTrans, CancelAct, TaxCat, "
                 "NetValue, VatValue) values (2001, 'ΤΠ-2001', '2026-12-25', 1, 2, 1, 0, 0, 10, 50.00, 12.00)"},
                "DocHdSal, category 10, keys 2001: written after the run; the undo would take the rates of InvVat"},
        Refusal{"APurchaseWrittenUnderTheRestoresOldRatesCategory", NightRun::Restore,
                {"insert into DocHdPur (AA, DocNum, DocDate, SupplierAA, TaxCat, NetValue, VatValue) values "
                 "(77, 'ΤΑ-577', '2026-12-25', 1, 10, 10.00, 2.40)"},
                "DocHdPur, category 10, keys 77: written after the run"},
        // A moved document put back by hand: the check of the run does not hold.
        Refusal{"AMovedDocumentChangedSince", NightRun::NewRates,
                {"update DocHdSal set TaxCat = 0 where AA = 1001"},
                "the check of run 1 does not hold: DocHdSal, category 0 where the run gives 10, keys 1001"},
        Refusal{"AMovedItemChangedSince", NightRun::Items, {"update material set vatctgr = 2 where aa = 11"},
                "the check of run 1 does not hold: material, category 2 where the run gives 3, keys 11"},
        // A row the run moved must differ in nothing but its category: the
        // undo would put back a category over a value it never saw.
        Refusal{"AnotherColumnOfAMovedDocumentChangedSince", NightRun::NewRates,
                {"update DocHdSal set VatValue = 999 where AA = 1002"},
                "the check of run 1 does not hold: DocHdSal, category 10, other columns changed on rows the run "
                "moved, keys 1002"},
        Refusal{"AnotherColumnOfAMovedItemChangedSince", NightRun::Items,
                {"update material set name = 'άλλο' where aa = 11"},
                "the check of run 1 does not hold: material, category 3, other columns changed on rows the run moved, "
                "keys 11"}),
    [](const auto& info) { return info.param.name; });

// Rows that change after the undo read them: each statement must touch the
// rows it names and no other, or the whole undo rolls back. Here the removal
// of the copied rates moves a document back by itself, before the statement
// that would have put it back.
TEST_F(UndoOfTheNewRates, ARowThatChangesUnderTheUndoRollsItBack) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    Sql("create trigger qor_meddler after delete on InvVat for each row update DocHdSal set TaxCat = 0 where AA = 1001");
    const auto before = CaptureHostTables(*Connect());

    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 4) << undo.out << undo.err;
    EXPECT_NE(undo.err.find("rows of DocHdSal, not the"), std::string::npos) << undo.err;
    EXPECT_NE(undo.err.find("the rows changed after they were read"), std::string::npos) << undo.err;
    EXPECT_NE(undo.out.find("outcome: rolled back (nothing was changed)"), std::string::npos) << undo.out;
    ExpectSameHostTables(before, CaptureHostTables(*Connect()));

    Sql("drop trigger qor_meddler");
    EXPECT_EQ(Undo("run", run).exitCode, 0);
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

// The server's text of a failed undo statement is scrubbed once, as every
// other text of the companion: a second pass would read the hidden value's
// end as a bare value and cut off what follows it.
TEST_F(UndoOfTheNewRates, AFailedStatementsTextIsScrubbedOnce) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    Sql("create trigger qor_refuser before update on DocHdSal for each row "
        "signal sqlstate '45000' set message_text = 'refused: PWD=''a''''b'' rest;x'");

    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 4) << undo.out << undo.err;
    const std::string once = "refused: PWD=*** rest;x";
    EXPECT_NE(undo.out.find(once), std::string::npos) << undo.out;
    const auto records = Journal();
    ASSERT_EQ(records.size(), 2u) << ReadWholeFile(JournalPath());
    const JsonValue& last = records.back();
    EXPECT_EQ(last["outcome"].text(), "rolled back");
    ASSERT_FALSE(last["statements"].array().empty()) << ReadWholeFile(JournalPath());
    const std::string error = last["statements"].array().back()["error"].text();
    EXPECT_NE(error.find(once), std::string::npos) << error;
    EXPECT_EQ(error.find("a''b"), std::string::npos) << error;
    Sql("drop trigger qor_refuser");
}

// A snapshot of one database never puts back another: refused once the
// server names the session's database, before any row is read, and
// recorded as the undo's refusal.
TEST_F(UndoOfTheNewRates, ASnapshotOfAnotherDatabaseIsRefused) {
    ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase("qor_other"));
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    std::string other = ConfigFor(kDatabase).connection;
    other.replace(other.find("DATABASE=qor_test"), 17, "DATABASE=qor_other");
    config = folder.Write("other.conf", "connection = " + other + "\n").string();
    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 2) << undo.out << undo.err;
    EXPECT_NE(undo.err.find("the snapshot was taken of the database qor_test, and this undo would change the database "
                            "qor_other"),
              std::string::npos)
        << undo.out;
    EXPECT_NE(undo.out.find("outcome: refused (nothing was changed)"), std::string::npos) << undo.out;
    const auto records = Journal();
    ASSERT_EQ(records.size(), 2u) << ReadWholeFile(JournalPath());
    EXPECT_TRUE(records.back()["statements"].array().empty());
    RunClient("", "drop database qor_other");
}

// A record that cannot be read as the run it names proves nothing about the
// rows: the undo refuses it as it refuses rows that do not bear a record out,
// records the refusal, and sends nothing.
class UndoOfAnEditedRecord : public UndoRig {};

TEST_F(UndoOfAnEditedRecord, ThatCannotBeBorneOutIsRefused) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::Items);
    const std::string record = ReadWholeFile(JournalPath());
    const std::string edited = std::regex_replace(record, std::regex(R"("keys":"[^"]*")"), R"("keys":"")");
    ASSERT_NE(edited, record) << record;
    folder.Write("edited.jsonl", edited);
    std::filesystem::copy_file(folder.path() / "edited.jsonl", JournalPath(),
                               std::filesystem::copy_options::overwrite_existing);
    const auto before = CaptureHostTables(*Connect());

    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    const std::string reason = "the record of run " + std::to_string(run) + " cannot be borne out: ";
    EXPECT_NE(undo.err.find("refused: " + reason), std::string::npos) << undo.err;
    EXPECT_NE(undo.out.find("outcome: refused (nothing was changed)"), std::string::npos) << undo.out;
    ExpectSameHostTables(before, CaptureHostTables(*Connect()));
    const JsonValue last = Journal().back();
    EXPECT_EQ(last["outcome"].text(), "refused");
    EXPECT_NE(last["detail"].text().find(reason), std::string::npos) << last["detail"].text();
}

// A snapshot edited and written again whole, with a digest of its own that
// matches: a history row's category, which the check cannot see (the row
// moves with its document whatever its own). The undo puts the edited
// category back, and only the server's checksum, which no edit of the file
// can match, shows it: the undo rolls back before its commit.
TEST_F(UndoOfTheNewRates, AnUndoWhoseResultIsNotTheSnapshotsRollsBack) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    qorvat::safety::Snapshot edited = qorvat::safety::LoadSnapshot(snapshotPath);
    edited.Table("HistDocHdSal")->rows.SetCategoryAt(*edited.Table("HistDocHdSal")->rows.Find("2"), 3);
    qorvat::safety::SaveSnapshot(edited, snapshotPath);
    // The journal's record of the snapshot would refuse the edited file
    // outright; without it (a snapshot recorded elsewhere) the undo's own
    // proof is all that stands in the way.
    std::string kept;
    for (const std::string& line : RunLines()) kept += line + "\n";
    folder.Write("without-snapshot.jsonl", kept);
    std::filesystem::copy_file(folder.path() / "without-snapshot.jsonl", JournalPath(),
                               std::filesystem::copy_options::overwrite_existing);
    const auto before = CaptureHostTables(*Connect());

    for (const char* mode : {"plan", "run"}) {
        SCOPED_TRACE(mode);
        const ProcessResult undo = Undo(mode, run);
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE(undo.err.find("refused: the undo does not give back the snapshot: HistDocHdSal: the server's checksum"),
                  std::string::npos)
            << undo.err;
        EXPECT_NE(undo.out.find("outcome: rolled back (nothing was changed)"), std::string::npos) << undo.out;
        ExpectSameHostTables(before, CaptureHostTables(*Connect()));
    }
}

// The qor_fault row that makes this one statement of the undo fail: the
// statement's table, its event and the categories of the rows it touches.
std::string FaultFor(const std::string& sql, standin::StandinSession& db) {
    std::smatch m;
    static const std::regex move(R"(^update (\w+) set (\w+) = (-?\d+) where \2 = (-?\d+) and )");
    static const std::regex removal(R"(^delete from (\w+) where \w+ = (-?\d+) and )");
    static const std::regex rate(R"(^update InvVat set VATVal=\? where TaxCat = (-?\d+) and \(AA = (\d+)\))");
    if (std::regex_search(sql, m, rate)) {
        const std::string vat = Column(db, "select VATCtgr from InvVat where AA = " + m[2].str()).at(0);
        return "('InvVat', 'U', " + m[1].str() + ", " + m[1].str() + ", " + vat + ")";
    }
    if (std::regex_search(sql, m, move))
        return "('" + m[1].str() + "', 'U', " + m[4].str() + ", " + m[3].str() + ", NULL)";
    if (std::regex_search(sql, m, removal)) return "('" + m[1].str() + "', 'D', NULL, " + m[2].str() + ", NULL)";
    ADD_FAILURE() << "no fault for " << sql;
    return "";
}

class UndoFault : public UndoRig, public ::testing::WithParamInterface<NightRun> {};

TEST_P(UndoFault, AFailureAtAnyStatementRollsBackTheWholeUndo) {
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(GetParam());
    const ProcessResult plan = Undo("plan", run);
    ASSERT_EQ(plan.exitCode, 0) << plan.out;
    const std::vector<PlannedStatement> statements = ReportedStatements(plan.out);
    ASSERT_FALSE(statements.empty());
    const auto before = CaptureHostTables(*Connect());

    for (std::size_t i = 0; i < statements.size(); ++i) {
        SCOPED_TRACE(statements[i].sql);
        Sql("insert into qor_fault (tbl, ev, old_cat, new_cat, vat_ctgr) values " + FaultFor(statements[i].sql, *Connect()));
        const ProcessResult undo = Undo("run", run);
        EXPECT_EQ(undo.exitCode, 4) << undo.out << undo.err;
        const std::vector<PlannedStatement> sent = ReportedStatements(undo.out);
        ASSERT_EQ(sent.size(), i + 1) << "the undo stops at the failing statement\n" << undo.out;
        EXPECT_EQ(sent.back().sql, statements[i].sql);
        EXPECT_NE(undo.out.find("injected fault"), std::string::npos) << undo.out;
        EXPECT_NE(undo.out.find("outcome: rolled back (nothing was changed)"), std::string::npos) << undo.out;
        EXPECT_EQ(Journal().back()["outcome"].text(), "rolled back");
        ExpectSameHostTables(before, CaptureHostTables(*Connect()));
        Sql("delete from qor_fault");
    }
    // With no fault left the same undo goes through.
    EXPECT_EQ(Undo("run", run).exitCode, 0);
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
}

INSTANTIATE_TEST_SUITE_P(EachProcedure, UndoFault,
                         ::testing::Values(NightRun::NewRates, NightRun::Restore, NightRun::Items),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace qor::dbtest
