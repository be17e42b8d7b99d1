// qorvat run as a process against the throwaway server: a plan changes
// nothing and counts what the run then changes; a failed run rolls back and
// says so in the journal; the offline plan is the engine's own statements in
// both dialects; a password never reaches the output or the journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/category_switch.h"
#include "engine/tax_transfer.h"
#include "qorvat_process_support.h"
#include "support/recording_host.h"
#include "table_rows.h"
#include "support/temp_folder.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

// Fixture for the tests that start qorvat as a separate process on the test's database. What the
// process did is judged from outside: its exit code, its two output streams, its journal file, and
// the tables. The inherited session takes the picture of the tables before the process starts, and
// a connection from Connect() reads them afterwards.
class QorvatOnDatabase : public FreshDatabase {
protected:
    // Goes into --connect or a configuration file, so the child process works on the same database
    // that the test queries.
    std::string Connection() const { return ConfigFor(kDatabase).connection; }

    // The count comes back as text, as the query helper gives it. A count(*) without grouping
    // yields exactly one row, even for an empty table, so at(0) has something to read. Table and
    // column are pasted into the SQL as they stand, so pass plain identifiers.
    std::string CountIn(const std::string& table, const std::string& column, int category) {
        return Column(*Connect(), "select count(*) from " + table + " where " + column + " = " + std::to_string(category))
            .at(0);
    }

    // Holds the settings files, configurations and journals a test writes. GoogleTest builds a new
    // fixture object per test, so a journal's record count starts from nothing in each one.
    qor::testing::TempFolder folder;
};

// Turns a count read as text into a number that can be subtracted or compared with a statement's
// row count. std::stoll throws when the text starts with no number, which GoogleTest reports as a
// failure of the test.
long long Number(const std::string& text) { return std::stoll(text); }

// A record's statements as the report lists them, and their statuses.
std::vector<PlannedStatement> StatementsOf(const JsonValue& record) {
    // Brings the journal's JSON into the same shape that ReportedStatements gives for the printed
    // report, so the two can be compared with ==. A null rate stays nullopt and null rows stay -1,
    // which keeps "no value" apart from a real 0.
    std::vector<PlannedStatement> out;
    for (const JsonValue& s : record["statements"].array()) {
        PlannedStatement p{s["sql"].text(), std::nullopt, -1};
        if (!s["rate"].isNull()) p.rate = s["rate"].number();
        if (!s["rows"].isNull()) p.rows = static_cast<long long>(s["rows"].number());
        // The elapsed time differs from run to run, so it is checked here for not being negative
        // and left out of the result. A failure here is counted against the test that called the
        // helper.
        EXPECT_GE(s["ms"].number(), 0);
        out.push_back(p);
    }
    return out;
}

// Keeps the order of the journal's statements, so position i here belongs to entry i of
// StatementsOf. The statuses are a list of their own because PlannedStatement has no place for
// them.
std::vector<int> StatusesOf(const JsonValue& record) {
    std::vector<int> out;
    for (const JsonValue& s : record["statements"].array()) out.push_back(static_cast<int>(s["status"].number()));
    return out;
}

// Plan and run get the same words and start from the same data. The plan has to come first: its
// counts are a forecast, and they can match the run's only if the plan left the tables as it found
// them.
TEST_F(QorvatOnDatabase, PlanChangesNothingAndCountsTheRowsTheRunThenChanges) {
    // Both regimes from the settings file's defaults, the database named by a stand-in configuration.
    const auto settings = folder.Write("QorERPSwitchTAXCategory.ini",
                                       "[NEWVATSNORMAL]\nVatHigh=25\nVatLow=14\nVatVLow=0\n"
                                       "[NEWVATSREDUCED]\nVatHigh=18\nVatLow=\nVatVLow=5\n");
    const auto config = folder.Write("standin.conf", "connection = " + Connection() + "\n");
    // The part both calls share; "plan" or "run" is put in front of it. There is no --log here, so
    // the journal is expected beside the settings file. The rates are not given either and come
    // from that file.
    const std::vector<std::string> procedure{"transfer", "--config", config.string(), "--settings", settings.string(),
                                             "--normal-to", "10", "--reduced-to", "11"};
    const auto tablesBefore = DumpHostTables(*session);

    std::vector<std::string> planArguments{"plan"};
    planArguments.insert(planArguments.end(), procedure.begin(), procedure.end());
    const ProcessResult plan = RunQorvat(planArguments);
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    // The bracket is part of the check: it tells a plan's intended rollback from that of a failed
    // run, which also begins with "outcome: rolled back".
    EXPECT_NE(plan.out.find("outcome: rolled back (plan"), std::string::npos) << plan.out;
    EXPECT_EQ(DumpHostTables(*Connect()), tablesBefore);
    // The plan's record in the add-in's journal beside the settings file.
    const std::string journal = (folder.path() / "QorERPSwitchTAXCategory.log").string();
    // Must be fatal, since the next lines index the first record. A plan leaves a single journal
    // line; the committed run below adds two.
    ASSERT_EQ(JournalRecords(journal).size(), 1u) << ReadWholeFile(journal);
    EXPECT_EQ(JournalRecords(journal)[0]["outcome"].text(), "planned");
    EXPECT_EQ(JournalRecords(journal)[0]["procedure"].text(), "plan transfer");

    // One table that receives rows in the old-rates categories, with its count for categories 10
    // and 11 before the run. The column is kept with it because APMdlAcs names it differently from
    // the other five.
    struct Moved {
        const char* table;
        const char* column;
        std::string before10, before11;
    };
    std::vector<Moved> moved{{"InvVat", "TaxCat", "", ""},   {"HistDocHdSal", "TaxCat", "", ""},
                             {"InvPrC", "TaxCat", "", ""},   {"DocHdSal", "TaxCat", "", ""},
                             {"APMdlAcs", "TaxCategory", "", ""}, {"DocHdPur", "TaxCat", "", ""}};
    // Counted after the plan and before the run. Subtracting these figures later means that rows
    // already in category 10 or 11 do not disturb the comparison.
    for (Moved& m : moved) {
        m.before10 = CountIn(m.table, m.column, 10);
        m.before11 = CountIn(m.table, m.column, 11);
    }

    std::vector<std::string> runArguments{"run"};
    runArguments.insert(runArguments.end(), procedure.begin(), procedure.end());
    const ProcessResult run = RunQorvat(runArguments);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Η μετατροπή ολοκληρώθηκε επιτυχώς"), std::string::npos);

    const auto planned = ReportedStatements(plan.out);
    const auto ran = ReportedStatements(run.out);
    // Eight statements per regime: 1 copy, 2 rates and 5 table steps, twice, make 16. Only two
    // rates are written per regime because the settings give the normal one 25, 14 and 0, and the
    // reduced one 18, nothing and 5; the zero and the empty value bring no statement. Another rate
    // in the settings text changes this number and the midpoint used below.
    ASSERT_EQ(planned.size(), 16u) << plan.out;  // per regime: copy, two rates, history, prep, headers, accounts, purchases
    EXPECT_EQ(planned, ran);
    // Equality alone would also hold if both reports lacked their counts, since a missing count is
    // -1 on both sides. This proves that every statement came with a real one.
    for (const PlannedStatement& s : planned) EXPECT_GE(s.rows, 0) << s.sql;

    // Every row that moved to an old-rates category is one a statement counted.
    for (const Moved& m : moved) {
        // The statements of the normal regime come first and those of the reduced regime second,
        // with equally many in each. With 16 statements, indexes 0 to 7 add to category 10 and
        // indexes 8 to 15 to category 11.
        long long counted10 = 0, counted11 = 0;
        for (std::size_t i = 0; i < planned.size(); ++i) {
            const std::string& sql = planned[i].sql;
            // rfind with position 0 tests for a prefix. The closing space or bracket keeps a table
            // whose name merely begins the same from matching. Case matters as well: the rate
            // statements start with "Update InvVat", with a capital, so they are not taken for
            // rows moved; for InvVat it is the copying insert that counts.
            const bool writes = sql.rfind("update " + std::string(m.table) + " ", 0) == 0 ||
                                sql.rfind("insert into " + std::string(m.table) + "(", 0) == 0;
            if (!writes) continue;
            (i < planned.size() / 2 ? counted10 : counted11) += planned[i].rows;
        }
        // The growth of the category must equal the sum of the counts. If 3 rows were there before
        // and the statements counted 4, the table must now hold 7.
        EXPECT_EQ(Number(CountIn(m.table, m.column, 10)) - Number(m.before10), counted10) << m.table;
        EXPECT_EQ(Number(CountIn(m.table, m.column, 11)) - Number(m.before11), counted11) << m.table;
    }
    // The other half of a transfer: the old rates were copied away to category 10, and category 0
    // itself now carries the new high rate from the settings file.
    EXPECT_EQ(Column(*Connect(), "select VATVal from InvVat where TaxCat = 0 and VATCtgr = 0").at(0), "25");

    // The run's record after the plan's, with the statements the host ran, and
    // the dialog's record of the old-rates categories.
    const auto records = RunRecords(journal);
    // RunRecords gives one record per invocation, here the plan's and the run's. JournalRecords,
    // used further down, gives the single lines, of which the committed run has two.
    ASSERT_EQ(records.size(), 2u);
    const JsonValue& record = records[1];
    EXPECT_EQ(record["program"].text(), "qorvat");
    EXPECT_EQ(record["procedure"].text(), "run transfer");
    EXPECT_EQ(record["outcome"].text(), "committed");
    EXPECT_EQ(record["status"].number(), 0);
    EXPECT_EQ(record["target"].text(), kDatabase);
    EXPECT_EQ(StatementsOf(record), ran);
    // As many zeros as there were statements: each one the host ran succeeded.
    EXPECT_EQ(StatusesOf(record), std::vector<int>(ran.size(), 0));
    EXPECT_EQ(StatementsOf(records[0]), planned);
    // The record written before the commit already held every statement as sent.
    const auto lines = JournalRecords(journal);
    // The plan's line, then the run's line from before the commit, then its final one. The middle
    // line is what would remain if the process ended during the commit.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].find("begun"));
    EXPECT_EQ(StatementsOf(lines[1]), ran);
    // The dialog's success text, then what went into the settings file, for an undo to name.
    ASSERT_EQ(record["messages"].array().size(), 2u);
    EXPECT_NE(run.out.find(record["messages"].array()[0].text()), std::string::npos);
    EXPECT_EQ(record["messages"].array()[1].text(),
              "settings file: CategNormal = 10 Παλαιοί συντελεστές κανονικού, CategReduced = 11 Παλαιοί συντελεστές "
              "μειωμένου into " + settings.string());
    const JsonValue& inputs = record["inputs"];
    // The category list alternates between a regime's source and its old-rates target, so
    // positions 1 and 3 are the targets 10 and 11. The rates are in the order high, low, very low:
    // position 1 of the normal regime is 14 and position 2 of the reduced one is 5.
    EXPECT_EQ(inputs["categories"].array().at(1)["text"].text(), "Παλαιοί συντελεστές κανονικού");
    EXPECT_EQ(inputs["categories"].array().at(1)["role"].text(), "normalOldRatesTo");
    EXPECT_EQ(inputs["categories"].array().at(1)["code"].number(), 10);
    EXPECT_EQ(inputs["categories"].array().at(3)["code"].number(), 11);
    EXPECT_EQ(inputs["rates"]["normal"].array().at(1).number(), 14);
    EXPECT_EQ(inputs["rates"]["reduced"].array().at(2).number(), 5);
    // The run also writes its choice back to the settings file, which is why the text is read
    // again from disk.
    EXPECT_NE(folder.Read("QorERPSwitchTAXCategory.ini").find("CategReduced=11"), std::string::npos);
}

// The same promise for the switch, without a settings file: the four category codes are left to
// their defaults.
TEST_F(QorvatOnDatabase, SwitchPlanCountsEqualTheRunsAndTheRunCommits) {
    const auto tablesBefore = DumpHostTables(*session);
    const std::string log = (folder.path() / "switch.log").string();
    const ProcessResult plan = RunQorvat({"plan", "switch", "--connect", Connection()});
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    EXPECT_EQ(DumpHostTables(*Connect()), tablesBefore);
    // Has to be read before the run, which empties category 5. Taken after the plan, it also
    // stands for what the plan saw, because the tables were just shown to be unchanged.
    const std::string clientsIn5 = CountIn("Client", "TaxCat", 5);

    const ProcessResult run = RunQorvat({"run", "switch", "--connect", Connection(), "--log", log});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto planned = ReportedStatements(plan.out);
    ASSERT_EQ(planned.size(), 16u);
    EXPECT_EQ(planned, ReportedStatements(run.out));
    // Ties one statement to the data: its row count must equal the clients that were in category
    // 5. The count of zero afterwards shows that no later statement of the switch puts clients
    // back there.
    EXPECT_EQ(planned[3].sql, "update Client set TaxCat = 0 where TaxCat = 5");
    EXPECT_EQ(planned[3].rows, Number(clientsIn5));
    EXPECT_EQ(CountIn("Client", "TaxCat", 5), "0");
}

TEST_F(QorvatOnDatabase, AFailedStatementRollsBackEverythingAndTheJournalSaysSo) {
    // The reduced regime's purchase documents fail, after the whole normal regime ran.
    RunClient(kDatabase, "insert into qor_fault (tbl, ev, old_cat, new_cat, vat_ctgr) values ('DocHdPur', 'U', 1, 11, NULL)");
    // Taken after the fault row is in place, so the fault is part of the starting state and any
    // difference found later comes from qorvat.
    const auto tablesBefore = DumpHostTables(*session);
    const std::string log = (folder.path() / "night.log").string();
    const std::string text = " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία μειωμένη. (1644)";
    const std::string plannedLog = (folder.path() / "plan.log").string();
    // Two journals are used so that the run's log holds a single record. The words after "plan" or
    // "run" are shared, so both meet the armed fault at the same statement.
    const std::vector<std::string> transfer{"transfer", "--normal-rates", "25,14", "--normal-to", "10",
                                            "--reduced-rates", "18", "--reduced-to", "11", "--connect", Connection()};
    std::vector<std::string> planWords{"plan", "--log", plannedLog};
    planWords.insert(planWords.end(), transfer.begin(), transfer.end());
    std::vector<std::string> runWords{"run", "--log", log};
    runWords.insert(runWords.end(), transfer.begin(), transfer.end());
    // `2>&1 >/dev/null` keeps the failure: it is written to standard error,
    // and the results (the statements, the outcome) to standard output.
    const std::vector<ProcessResult> results{RunQorvat(planWords), RunQorvat(runWords)};
    const ProcessResult& run = results[1];
    for (const ProcessResult& failed : results) {
        EXPECT_EQ(failed.exitCode, 4) << failed.out << failed.err;
        EXPECT_NE(failed.err.find(text), std::string::npos) << failed.err;
        EXPECT_EQ(failed.out.find(text), std::string::npos) << failed.out;
        EXPECT_NE(failed.out.find("outcome: rolled back"), std::string::npos) << failed.out;
        EXPECT_FALSE(ReportedStatements(failed.out).empty()) << failed.out;
    }
    // One comparison covers both processes. The statements of the normal regime had already
    // succeeded by then, so this shows that they were undone together with the failing one.
    EXPECT_EQ(DumpHostTables(*Connect()), tablesBefore);

    const std::string first = ReadWholeFile(log);
    const auto records = JournalRecords(log);
    // A failed run leaves one line, where a committed one leaves two: the line written ahead of
    // the commit is not reached.
    ASSERT_EQ(records.size(), 1u) << first;
    EXPECT_EQ(records[0]["outcome"].text(), "rolled back");
    EXPECT_EQ(records[0]["status"].number(), 1644);
    EXPECT_EQ(records[0]["detail"].text(), text);
    ASSERT_EQ(records[0]["messages"].array().size(), 1u);
    EXPECT_EQ(records[0]["messages"].array()[0].text(), text);
    // Every statement the host ran, the last one the failing one.
    const auto ran = ReportedStatements(run.out);
    // Calling back() on an empty vector is undefined behaviour, so an empty report has to stop the
    // test here.
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(StatementsOf(records[0]), ran);
    // The expected pattern is zeros up to the last entry and 1644 there. It also proves that
    // nothing was sent after the failure, since a further statement would push 1644 away from the
    // end.
    std::vector<int> statuses(ran.size(), 0);
    statuses.back() = 1644;
    EXPECT_EQ(StatusesOf(records[0]), statuses);
    EXPECT_EQ(ran.back().sql, "update DocHdPur set TaxCat = 11 where TaxCat = 1");
    EXPECT_NE(records[0]["statements"].array().back()["error"].text(), "");

    // A second run appends a second record and leaves the first as it was.
    RunQorvat({"run", "transfer", "--connect", Connection(), "--log", log, "--reduced-rates", "18", "--reduced-to", "11"});
    // The fault is still armed, so this shorter transfer, of the reduced regime alone, adds one
    // line too. Comparing the old text as a prefix then shows that the journal was appended to and
    // not rewritten.
    EXPECT_EQ(JournalRecords(log).size(), 2u);
    EXPECT_EQ(ReadWholeFile(log).substr(0, first.size()), first);
}

// Both items are in VAT category 1, and the plan has to look that up before it can build its
// update. The report shows such a lookup as a "read:" line with its answer, apart from the planned
// statements, of which there is one.
TEST_F(QorvatOnDatabase, ItemsPlanReadsTheCategoryAndTheRunChangesTheItems) {
    const ProcessResult plan =
        RunQorvat({"plan", "items", "--connect", Connection(), "--keys", "11,12", "--new-category", "2"});
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    EXPECT_NE(plan.out.find("read: select vatctgr from material where aa in (11,12) and ROWNUM = 1 \n    -> 1"),
              std::string::npos)
        << plan.out;
    const auto planned = ReportedStatements(plan.out);
    ASSERT_EQ(planned.size(), 1u);
    // Still 1 after the plan, so the run below starts from the same category and its statement can
    // equal the planned one.
    EXPECT_EQ(Column(*Connect(), "select vatctgr from material where aa = 11").at(0), "1");

    const ProcessResult run = RunQorvat({"run", "items", "--connect", Connection(), "--keys", "11,12", "--new-category",
                                         "2", "--log", (folder.path() / "items.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReportedStatements(run.out), planned);
    // The database's own count of items now in category 2 is compared with the planned row count,
    // not with a fixed number.
    EXPECT_EQ(Number(Column(*Connect(), "select count(*) from material where aa in (11, 12) and vatctgr = 2").at(0)),
              planned[0].rows);
    EXPECT_NE(run.out.find("Η διαδικασία ολοκληρώθηκε επιτυχώς"), std::string::npos);
}

// A rate update that touches no row says why, from the row: MariaDB counts a
// row whose rate is already the new one as untouched.
TEST_F(QorvatOnDatabase, ARateUpdateOfNoRowSaysWhetherTheRateWasAlreadySoOrHasNoRow) {
    // Prepares one of three outcomes. The rates 18, 11 and 5 go to VAT categories 0, 1 and 2 of
    // tax category 6: 18 is already there, 11 changes its row, and 5 finds no row because this
    // line removed it.
    RunClient(kDatabase, "delete from InvVat where TaxCat = 6 and VATCtgr = 2");
    const std::string log = (folder.path() / "notes.log").string();
    const ProcessResult plan = RunQorvat({"plan", "transfer", "--connect", Connection(), "--normal-old", "6",
                                          "--normal-rates", "18,11,5", "--normal-to", "10", "--log", log});
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    const auto statements = ReportedStatements(plan.out);
    ASSERT_GE(statements.size(), 4u) << plan.out;
    // Cuts the line below a statement's details out of the printed report. The "] " closes the
    // statement's number, the line after the SQL holds its details, and the line after that holds
    // the note if there is one. For the rate 18 that third line is the "(0 rows: ...)" text,
    // returned with its indent and without its line break.
    const auto noteAfter = [&](const std::string& sql) {
        const std::size_t at = plan.out.find("] " + sql + "\n");
        // A text that equals none of the expected notes, so a changed statement shows up in the
        // failure message by itself.
        if (at == std::string::npos) return std::string("(statement not found)");
        const std::size_t details = plan.out.find('\n', at) + 1;
        const std::size_t next = plan.out.find('\n', plan.out.find('\n', details) + 1);
        return plan.out.substr(plan.out.find('\n', details) + 1, next - plan.out.find('\n', details) - 1);
    };
    EXPECT_EQ(noteAfter("Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=0"),
              "    (0 rows: the rate was already 18, so nothing changed)");
    EXPECT_EQ(noteAfter("Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=2"),
              "    (0 rows: there is no rate row of VAT category 2 in tax category 6, so no rate was written)");
    // A rate that changed its row has no note.
    EXPECT_EQ(noteAfter("Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=1").rfind("    (", 0), std::string::npos);
    // The journal keeps the notes among the record's messages, and shows each under its statement.
    const auto records = JournalRecords(log);
    ASSERT_EQ(records.size(), 1u);
    // Finds the statement's number as the journal writes it, counting from 1. The increment stands
    // before the comparison, so a match on the first entry gives 1 and the message looked for
    // begins with "statement 1: ".
    std::size_t first = 0;
    for (const JsonValue& s : records[0]["statements"].array()) {
        ++first;
        if (s["sql"].text() == "Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=0") break;
    }
    std::vector<std::string> messages;
    for (const JsonValue& m : records[0]["messages"].array()) messages.push_back(m.text());
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "statement " + std::to_string(first) + ": 0 rows: the rate was already 18, so nothing changed"),
              messages.end())
        << ReadWholeFile(log);
    EXPECT_EQ(messages.size(), 2u) << ReadWholeFile(log);  // the two notes, and no success text for a plan
    // Reads the same journal back through qorvat itself. The line is checked in two pieces, up to
    // the status and from the row count on, so that whatever stands between them need not be
    // known.
    const ProcessResult shown = RunQorvat({"journal", log, "--run", "1"});
    EXPECT_NE(shown.out.find("] Update InvVat set VATVal=? where TaxCat=6 and VatCtgr=0\n    ? = 18, status 0, "),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find(", rows 0\n    (0 rows: the rate was already 18, so nothing changed)\n"), std::string::npos)
        << shown.out;
    // The preview says so before it runs, too.
    EXPECT_NE(plan.out.find("super-reduced (VAT category 2 Υπερμειωμένος): no rate -> 5"), std::string::npos) << plan.out;
}

// Refused before anything reached the database: one record, no statement.
TEST_F(QorvatOnDatabase, ARefusedRunLeavesOneRecordWithTheRefusal) {
    // Both commands write to this one file, so the order of the calls fixes which record is which:
    // the switch first, the items second.
    const std::string log = (folder.path() / "refused.log").string();
    const ProcessResult switchRun = RunQorvat({"run", "switch", "--connect", Connection(), "--to-old-cat", "0", "--log", log});
    EXPECT_EQ(switchRun.exitCode, 3) << switchRun.out << switchRun.err;
    // The items' reads ran; their update did not.
    const ProcessResult itemsRun =
        RunQorvat({"run", "items", "--connect", Connection(), "--keys", "12,15", "--new-category", "3", "--log", log});
    EXPECT_EQ(itemsRun.exitCode, 3) << itemsRun.out << itemsRun.err;

    const auto records = JournalRecords(log);
    ASSERT_EQ(records.size(), 2u) << ReadWholeFile(log);
    // In the order of the calls above, since the loop pairs refusal i with record i. Both carry
    // the status -32001, though the text of the items' refusal does not show the number.
    const std::vector<std::string> refusals{"συγχώνευε τις κατηγορίες, για την φορολογική κατηγορία κανονική. (-32001)",
                                            "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]["outcome"].text(), "refused");
        EXPECT_EQ(records[i]["status"].number(), -32001);
        EXPECT_NE(records[i]["detail"].text().find(refusals[i]), std::string::npos) << records[i]["detail"].text();
        EXPECT_EQ(records[i]["messages"].array().at(0).text(), records[i]["detail"].text());
        // Empty for the items as well, although their lookups did run: a read is not listed as a
        // statement.
        EXPECT_TRUE(records[i]["statements"].array().empty());
    }
    EXPECT_EQ(records[1]["inputs"]["keys"].text(), "12,15");
}

// One command line with the exit code and a piece of text it must produce. The codes tell the
// outcomes apart: 2 for a command line that is not accepted, 3 for a refused procedure, 5 for no
// connection and 0 for success.
struct ExitCase {
    std::string name;
    std::vector<std::string> arguments;  // "@" stands for the throwaway database's connection string
    int exitCode;
    std::string said;  // on the output or the error stream
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages.
// Without it the structure would be printed as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// The database fixture already is a GoogleTest test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base class a second time.
class QorvatExitCodes : public QorvatOnDatabase, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(QorvatExitCodes, TellScriptsWhatHappened) {
    std::vector<std::string> arguments;
    // The connection string is known only once the fixture exists, whereas the cases are built
    // when the tests are registered, hence the placeholder. It is replaced only where it is a
    // whole argument.
    for (const std::string& a : GetParam().arguments) arguments.push_back(a == "@" ? Connection() : a);
    const auto tablesBefore = DumpHostTables(*session);
    const ProcessResult result = RunQorvat(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    // Both streams are searched together, because help and version texts succeed while refusals
    // fail, and a case does not say which stream it expects.
    EXPECT_NE((result.out + result.err).find(GetParam().said), std::string::npos) << result.out << result.err;
    // Holds for the "run" cases too, as none of them gets as far as changing a row. A case that
    // commits something does not belong in this list.
    EXPECT_EQ(DumpHostTables(*Connect()), tablesBefore);
}

// Names must be unique and made of letters, digits or underscores, because the last argument turns
// them into test names. Cases that run with a connection send their journal to /dev/null. The
// cases on unknown keys fix how these are listed: from "11, 999,12,-4" the two without an item are
// named in the order given, and of 22 such keys the first 20 are written out, followed by the
// total.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, QorvatExitCodes,
    ::testing::Values(
        ExitCase{"TransitEqualToOld", {"run", "switch", "--connect", "@", "--to-old-cat", "0", "--log", "/dev/null"}, 3,
                 "συγχώνευε τις κατηγορίες, για την φορολογική κατηγορία κανονική. (-32001)"},
        ExitCase{"NegativeCode", {"plan", "switch", "--connect", "@", "--new-cat", "-1"}, 3, "δεν έχει επιλεγεί έγκυρη"},
        ExitCase{"OldRatesEqualToExisting",
                 {"plan", "transfer", "--connect", "@", "--reduced-rates", "18", "--reduced-to", "1"}, 3,
                 "μειωμένη. (-32001)"},
        ExitCase{"RateOutOfRange", {"plan", "transfer", "--connect", "@", "--normal-rates", "101", "--normal-to", "10"}, 3,
                 "Λανθασμένο ποσοστό ΦΠΑ"},
        // The dialog's text unchanged, and the options that give what it asks for.
        ExitCase{"NoRate", {"plan", "transfer", "--connect", "@"}, 3,
                 "Πρέπει να οριστεί τουλάχιστον ένα ποσοστό ΦΠΑ (--normal-rates or --reduced-rates"},
        ExitCase{"ItemsOfTwoCategories", {"plan", "items", "--connect", "@", "--keys", "12,15", "--new-category", "3"}, 3,
                 "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία (--keys or --select)"},
        ExitCase{"ItemsAlreadyThere", {"plan", "items", "--connect", "@", "--keys", "11,12", "--new-category", "1"}, 3,
                 "Επιλέξτε νέα κατηγορία ΦΠΑ, διαφορετική της υφιστάμενης (--new-category)"},
        ExitCase{"ItemsNullCategory", {"plan", "items", "--connect", "@", "--select", "select aa from material where aa >= 30 and aa < 40", "--new-category", "1"}, 3,
                 "δεν είναι έγκυρη"},
        // Keys that match no item: nothing could run, and the keys are named.
        ExitCase{"ItemsMatchNothing", {"plan", "items", "--connect", "@", "--keys", "999", "--new-category", "1"}, 3,
                 "no item has the key 999 of --keys"},
        ExitCase{"SomeItemsMatchNothing",
                 {"run", "items", "--connect", "@", "--keys", "11, 999,12,-4", "--new-category", "1", "--log", "/dev/null"},
                 3, "no item has the keys 999, -4 of --keys"},
        ExitCase{"ManyKeysMatchNothing",
                 {"plan", "items", "--connect", "@", "--keys",
                  "9001,9002,9003,9004,9005,9006,9007,9008,9009,9010,9011,9012,9013,9014,9015,9016,9017,9018,9019,"
                  "9020,9021,9022",
                  "--new-category", "1"},
                 3, "no item has the keys 9001, 9002, 9003, 9004, 9005, 9006, 9007, 9008, 9009, 9010, 9011, 9012, 9013, "
                    "9014, 9015, 9016, 9017, 9018, 9019, 9020 ... (22 keys) of --keys"},
        ExitCase{"SelectMatchesNothing",
                 {"run", "items", "--connect", "@", "--select", "select aa from material where aa > 100000",
                  "--new-category", "1", "--log", "/dev/null"},
                 3, "the statement of --select gives the key of no item"},
        // Refused before any connection: the database stays as it was.
        ExitCase{"KeysWidenedBySql",
                 {"run", "items", "--connect", "@", "--keys", "11) or (1=1", "--new-category", "2", "--log", "/dev/null"}, 2,
                 "--keys takes whole numbers separated by commas"},
        ExitCase{"UnknownOption", {"plan", "switch", "--connect", "@", "--new-category", "1"}, 2, "does not belong to switch"},
        ExitCase{"NoMode", {"switch", "--connect", "@"}, 2, "plan or run"},
        ExitCase{"NoServer", {"plan", "switch", "--connect", "DRIVER={MariaDB Unicode};SOCKET=/nonexistent/qorvat.sock;UID=root"}, 5,
                 "outcome: not connected"},
        ExitCase{"Help", {"run", "transfer", "--help"}, 0, "--normal-rates H,L,S"},
        ExitCase{"NothingSaid", {}, 2, "usage: qorvat plan [--offline"},
        ExitCase{"Version", {"--version"}, 0, "qorvat 2."}),
    [](const auto& info) { return info.param.name; });

// The offline plan against the engine itself, through the recording host.
struct DialectCase {
    const char* dialect;
    // Must describe the same dialect as the name beside it: the name goes to qorvat's --dialect,
    // and this number is what the recording host reports to the engine inside the test. If the two
    // disagree, the statement lists are built for different databases.
    int32_t databaseKind;
};

// Needs no database: one side is recorded in memory and the other comes from an offline plan.
class QorvatOfflinePlan : public ::testing::TestWithParam<DialectCase> {};

// Gives the engine's recorded calls the shape of a parsed report. The rate is the first bound
// parameter, where there are parameters. The rows stay -1 since nothing is executed, and the
// offline report has to come out the same way.
std::vector<PlannedStatement> Recorded(const qor::testing::RecordingHost& host) {
    std::vector<PlannedStatement> out;
    for (const auto& s : host.statements) {
        PlannedStatement p{s.sql, std::nullopt, -1};
        if (s.parameters.isArray()) p.rate = s.parameters.asArray().elements.at(0).asDouble();
        out.push_back(p);
    }
    return out;
}

TEST_P(QorvatOfflinePlan, IsTheEnginesStatements) {
    const DialectCase c = GetParam();
    {
        // One host records both regimes in turn, normal and then reduced, so its list has the
        // order in which the plan must print them.
        qor::testing::RecordingHost host;
        host.databaseKind = c.databaseKind;
        std::string context;
        for (const auto& [oldCat, toOldCat, rates] :
             {std::tuple{int16_t{0}, int16_t{7}, ValueArray{0, {Value(24.0), Value(13.0), Value(0.0)}}},
              std::tuple{int16_t{1}, int16_t{11}, ValueArray{0, {Value(0.0), Value(6.5), Value(4.0)}}}})
            ASSERT_EQ(engine::ExecuteTaxTransfer(Value(rates), oldCat, toOldCat, *host.lockedObject(), context), 0);
        // The rates mirror the arrays above, with a missing one standing for 0: "24,13" is 24, 13,
        // 0 and ",6.5,4" is 0, 6.5, 4. The normal regime's source category is not given, so the
        // comparison also checks that it defaults to 0.
        const ProcessResult plan =
            RunQorvat({"plan", "--offline", "--dialect", c.dialect, "transfer", "--normal-to", "7", "--normal-rates",
                       "24,13", "--reduced-old", "1", "--reduced-to", "11", "--reduced-rates", ",6.5,4"});
        ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
        EXPECT_EQ(ReportedStatements(plan.out), Recorded(host));
    }
    {
        // A new host, because statements left from the transfer would otherwise stand in front of
        // those of the switch.
        qor::testing::RecordingHost host;
        host.databaseKind = c.databaseKind;
        std::string context;
        ASSERT_EQ(engine::ExecuteSwitch({6, 1, 1, 11}, *host.lockedObject(), context), 0);
        // The four codes stand in the order the engine takes them: 6, 1, 1, 11. The --offline
        // option follows the procedure's name here and preceded it above, so both positions are
        // covered.
        const ProcessResult plan = RunQorvat({"plan", "switch", "--offline", "--dialect", c.dialect, "--new-cat", "6",
                                              "--to-new-cat", "1", "--old-cat", "1", "--to-old-cat", "11"});
        ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
        EXPECT_EQ(ReportedStatements(plan.out), Recorded(host));
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, QorvatOfflinePlan,
                         ::testing::Values(DialectCase{"oracle", 30}, DialectCase{"sqlserver", 0}),
                         [](const auto& info) { return std::string(info.param.dialect); });

// Three runs write to one journal: the password in the connection string, the password on a line
// of the configuration file, and a wrong password that cannot connect. The checks at the end then
// cover all their output at once.
TEST_F(QorvatOnDatabase, APasswordReachesNeitherTheOutputNorTheJournal) {
    const std::string password = "Qv-s3cret.pw";
    const std::string connection = ConnectionOfPasswordUser(kDatabase, password) + ";pwd={Qv-s3cret.pw}";
    const std::string log = (folder.path() / "secret.log").string();

    const ProcessResult run = RunQorvat({"run", "switch", "--connect", connection, "--log", log});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Through the configuration file's password line too, and with the wrong one.
    std::string bare = connection;
    // Takes the password part off again, leaving the string that goes into the configuration
    // files, where the password has a line of its own.
    bare.erase(bare.find(";pwd={Qv-s3cret.pw}"), std::string(";pwd={Qv-s3cret.pw}").size());
    const auto config = folder.Write("standin.conf", "connection = " + bare + "\npassword = " + password + "\n");
    // The first switch has been committed, so this one works on the changed tables, with four
    // codes of its own.
    const ProcessResult viaConfig = RunQorvat({"run", "switch", "--config", config.string(), "--log", log,
                                               "--new-cat", "10", "--to-new-cat", "5", "--old-cat", "5", "--to-old-cat", "6"});
    ASSERT_EQ(viaConfig.exitCode, 0) << viaConfig.out << viaConfig.err;
    // The wrong password is the right one with a letter added, so the search for a fragment at the
    // end finds either of them.
    const auto wrong = folder.Write("wrong.conf", "connection = " + bare + "\npassword = " + password + "x\n");
    const ProcessResult refused = RunQorvat({"run", "switch", "--config", wrong.string(), "--log", log});
    EXPECT_EQ(refused.exitCode, 5) << refused.out << refused.err;

    const std::string record = ReadWholeFile(log);
    const auto records = RunRecords(log);
    ASSERT_EQ(records.size(), 3u) << record;
    EXPECT_EQ(records[0]["target"].text(), kDatabase);
    EXPECT_EQ(records[1]["target"].text(), kDatabase);
    // A run that never got its connection still leaves a record, with "interrupted" as its outcome
    // and a reason in the detail.
    EXPECT_EQ(records[2]["outcome"].text(), "interrupted");
    EXPECT_NE(records[2]["detail"].text(), "");
    // Looks for a piece from the middle of the password, so one that was cut or partly masked
    // would be found as well. The journal is searched as raw text, which takes in fields that no
    // check above reads.
    for (const std::string& text : {run.out, run.err, viaConfig.out, viaConfig.err, refused.out, refused.err, record}) {
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_EQ(text.find("pwd="), std::string::npos) << text;
    }
}

// A password that is one letter, or a word the report itself uses, leaves
// every other text as it was written.
struct PasswordCase {
    std::string name;
    std::string password;
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

// Combined in the same way as QorvatExitCodes, to have both the database and a parameter.
class QorvatPasswords : public QorvatOnDatabase, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(QorvatPasswords, TouchOnlyThePasswordItself) {
    const std::string& password = GetParam().password;
    // The connection string without its password, which is also the exact text the reports must
    // show.
    const std::string bare = ConnectionOfPasswordUser(kDatabase, password);
    const auto config = folder.Write("standin.conf", "connection = " + bare + "\npassword = " + password + "\n");
    const std::string log = (folder.path() / "passwords.log").string();

    // The plan gets the password inside the connection string and the run gets it from the
    // configuration file, so both ways are tried with each password.
    const ProcessResult plan = RunQorvat({"plan", "switch", "--connect", bare + ";PWD=" + password});
    ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
    const ProcessResult run = RunQorvat({"run", "switch", "--config", config.string(), "--log", log});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string record = ReadWholeFile(log);
    const auto records = RunRecords(log);
    ASSERT_EQ(records.size(), 1u) << record;

    // With the password "a", replacing its every occurrence would turn "database" into
    // "d***t***b***se". The header line must therefore come out letter for letter, with the
    // connection string as it is without the password part.
    EXPECT_NE(run.out.find("qorvat run switch\ndatabase: " + bare + "\n"), std::string::npos) << run.out;
    EXPECT_NE(plan.out.find("qorvat plan switch\ndatabase: " + bare + "\n"), std::string::npos) << plan.out;
    EXPECT_EQ(records[0]["target"].text(), kDatabase);
    for (const std::string& text : {run.out, run.err, plan.out, plan.err, record}) {
        // No mask may appear at all: here the password part is left out of the echoed connection
        // string, not replaced.
        EXPECT_EQ(text.find("***"), std::string::npos) << text;
        EXPECT_EQ(text.find("PWD="), std::string::npos) << text;
    }
    // The heading that would suffer from the password "rows". The procedure name and the 16
    // statements below show that the journal's texts are whole too.
    EXPECT_NE(run.out.find("rows per table:"), std::string::npos) << run.out;
    EXPECT_EQ(records[0]["procedure"].text(), "run switch");
    EXPECT_EQ(records[0]["statements"].array().size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Qorvat, QorvatPasswords,
                         ::testing::Values(PasswordCase{"OneLetter", "a"}, PasswordCase{"AWordOfTheReport", "rows"}),
                         [](const auto& info) { return info.param.name; });

// A connection string that lands outside --connect is an ordinary unexpected word to the command
// line, yet the error message repeats it. In this echo the password is replaced by "***" and the
// rest stays readable, so the user can recognise the word.
TEST_F(QorvatOnDatabase, AStrayConnectionStringIsEchoedWithoutItsPassword) {
    const std::string stray = "DRIVER={MariaDB Unicode};UID=qorvat;PWD={Qv-s3cret.pw}";
    const std::string log = (folder.path() / "stray.log").string();
    const ProcessResult run = RunQorvat({"run", "switch", "--connect", Connection(), "--log", log, stray});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("unexpected word \"DRIVER={MariaDB Unicode};UID=qorvat;PWD=***\""), std::string::npos)
        << run.err;
    // The command line is refused before the journal is opened, so not even an empty file may
    // exist.
    EXPECT_FALSE(std::filesystem::exists(log)) << ReadWholeFile(log);
    for (const std::string& text : {run.out, run.err}) EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

}  // namespace
}  // namespace qor::dbtest
