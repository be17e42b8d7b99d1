// Which run a check takes from the journal, and what it reads from the
// record: the only committed run after the snapshot, undo records and plans
// left out, several runs sent back for --run.
#include <gtest/gtest.h>

#include <sstream>

#include "base/invocation.h"
#include "procedure/run_record_of.h"
#include "qorvat_safety_fixture.h"
#include "run_journal/journal_table.h"
#include "safety/check/claim_agreement.h"
#include "safety/check/expected_state.h"
#include "safety/check/run_claim.h"
#include "safety/check/snapshot_place.h"
#include "safety/check/statement_steps.h"

namespace qor::qorvat::safety {
namespace {

using namespace fixture;

// Writes the records through the journal's own formatter and reads them back, so the tests meet
// run numbers as the reader gives them. Numbers follow the order of the list, not the dates. The
// junk goes in front of the first record, where a miscounted line would shift every number after
// it. What the reader says on err is dropped.
std::vector<JournalRun> Journal(const std::vector<journal::RunRecord>& records, const std::string& junk = "") {
    std::string text = junk;
    for (const journal::RunRecord& r : records) text += journal::FormatRecord(r);
    std::istringstream in(text);
    std::ostringstream err;
    return ReadJournalRuns(in, err);
}

// The outcome given here replaces whatever the fixture's record carries. Left out, it is
// Committed, so a record in the lists below that names no outcome counts as one that changed the
// books.
journal::RunRecord At(const char* procedure, const char* time, journal::Outcome outcome = journal::Outcome::Committed) {
    journal::RunRecord r = Record(procedure, time);
    r.outcome = outcome;
    return r;
}

// 20:00 UTC is 22:00 at +02:00, the offset most records below are written with: 21:59 there is a
// minute before the snapshot and 22:01 a minute after it.
constexpr const char* kSnapshot = "2026-12-25T20:00:00.000000Z";

TEST(SafetyRunSelection, TheOnlyCommittedRunAfterTheSnapshot) {
    using journal::Outcome;
    const auto runs = Journal({
        At("NewVATApply", "2026-12-25T21:59:00.000+02:00"),                 // before the snapshot
        At("plan transfer", "2026-12-25T22:01:00.000+02:00", Outcome::Planned),
        At("run switch", "2026-12-25T22:02:00.000+02:00", Outcome::RolledBack),
        At("ERPDoActions", "2026-12-25T20:03:00.000Z"),                       // the one
        At("run undo", "2026-12-25T22:04:00.000+02:00"),
        At("plan undo", "2026-12-25T22:05:00.000+02:00", Outcome::Planned),
    });
    // Run 4 is the fourth record of the journal: those passed over keep their numbers, so the
    // choice is told in the number that the journal shows. The undo committed after the snapshot
    // too and is still not taken as the run to check.
    EXPECT_EQ(SelectRun(runs, kSnapshot, std::nullopt).number, 4);
    // The journal's times carry their offsets: 21:59 at +02:00 is 19:59 UTC,
    // after a snapshot at 19:58 UTC, which then guards two runs.
    EXPECT_THROW(SelectRun(runs, "2026-12-25T19:58:00Z", std::nullopt), UsageError);
}

TEST(SafetyRunSelection, SeveralRunsAskForRunAndRunNIsJudged) {
    // Runs 1 and 2 both committed after the snapshot and make the choice ambiguous. Run 3 is an
    // undo, run 4 at 21:00 +02:00 is 19:00 UTC and so an hour early, and run 5 failed. The dates
    // are out of order on purpose of the test: run 4 is older than run 1.
    const auto runs = Journal({At("NewVATApply", "2026-12-25T22:01:00.000+02:00"),
                               At("UpdateVATCateg", "2026-12-25T22:02:00.000+02:00"),
                               At("run undo", "2026-12-25T22:03:00.000+02:00"),
                               At("run items", "2026-12-25T21:00:00.000+02:00"),
                               At("run items", "2026-12-25T22:04:00.000+02:00", journal::Outcome::Failed)});
    // The exception is caught by hand, not with EXPECT_THROW, because its text is what the user
    // goes by: it must name the option to give and the runs to choose from.
    try {
        SelectRun(runs, kSnapshot, std::nullopt);
        ADD_FAILURE() << "two runs taken as one";
    } catch (const UsageError& why) {
        const std::string text = why.what();
        EXPECT_NE(text.find("--run"), std::string::npos) << text;
        // The space after the number keeps "run 1 " from matching a run 10 or 12.
        EXPECT_NE(text.find("run 1 "), std::string::npos) << text;
        EXPECT_NE(text.find("run 2 "), std::string::npos) << text;
        // The undo must not be offered as a choice, since naming it is refused below.
        EXPECT_EQ(text.find("run 3 "), std::string::npos) << text;
    }
    // The same journal that was ambiguous is settled by the number alone.
    EXPECT_EQ(SelectRun(runs, kSnapshot, 2).number, 2);
    // Three refusals with three reasons: run 3 is an undo, run 5 did not commit, and the journal
    // ends at run 5, so there is no 9. A number given by hand lifts the ambiguity but not these
    // rules.
    const std::vector<std::pair<int, std::string>> refused{
        {3, "is not a run"}, {5, "did not commit"}, {9, "no run 9"}};
    for (const auto& [number, word] : refused) {
        try {
            SelectRun(runs, kSnapshot, number);
            ADD_FAILURE() << "run " << number << " taken";
        } catch (const UsageError& why) {
            EXPECT_NE(std::string(why.what()).find(word), std::string::npos) << why.what();
        }
    }
    // Named by its number, a run dated before the snapshot is taken, and told.
    EXPECT_EQ(SelectRun(runs, kSnapshot, 4).number, 4);
    // The vector counts from 0 and the runs from 1, so runs[3] is run 4, at 19:00 UTC, and runs[1]
    // is run 2, at 20:02 UTC.
    EXPECT_TRUE(RecordedBefore(runs[3], kSnapshot));
    EXPECT_FALSE(RecordedBefore(runs[1], kSnapshot));
    // With no candidate at all the selection throws as it does with too many, rather than
    // returning an empty run.
    EXPECT_THROW(SelectRun(Journal({}), kSnapshot, std::nullopt), UsageError);
}

TEST(SafetyRunSelection, LinesThatAreNoRecordDoNotShiftTheNumbers) {
    // Two kinds of line that are no record: one cut off in the middle of its JSON, and one that is
    // whole JSON but a list instead of an object. Neither may take number 1 from the real run.
    const auto runs = Journal({At("NewVATApply", "2026-12-25T22:01:00.000+02:00")}, "{\"cut\r\n[1]\r\n");
    // ASSERT stops here on a wrong count, since the next line indexes the vector.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].number, 1);
}

// The check and the undo take --run N as qorvat journal shows it: a line
// that the table passes over takes no number here either, and a first
// record behind a byte order mark is run 1 in both.
TEST(SafetyRunSelection, NumberedAsQorvatJournalNumbersThem) {
    const std::string record = journal::FormatRecord(At("NewVATApply", "2026-12-25T22:01:00.000+02:00"));
    // The first text starts with the three bytes of a UTF-8 byte order mark. The second starts
    // with a line that parses as a JSON object and names a committed procedure, yet has "x" for
    // its time and a number where the statements belong.
    const std::vector<std::string> journals{
        "\xEF\xBB\xBF" + record + record,
        "{\"time\":\"x\",\"procedure\":\"run switch\",\"outcome\":\"committed\",\"statements\":7,"
        "\"messages\":[]}\r\n" + record + record,
    };
    for (const std::string& text : journals) {
        std::istringstream in(text);
        std::ostringstream err;
        const std::vector<JournalRun> runs = ReadJournalRuns(in, err);
        // Reading uses up a stream, so the table gets a second one over the same text.
        std::istringstream again(text);
        std::ostringstream table, tableErr;
        ASSERT_EQ(PrintJournal(again, std::nullopt, table, tableErr), 0);
        ASSERT_EQ(runs.size(), 2u) << err.str();
        EXPECT_EQ(runs[0].number, 1);
        EXPECT_EQ(runs[1].number, 2);
        // A row of the table starts with its run number, so a line break before "2 " finds the row
        // of run 2. Had the line passed over been counted, there would be a row 3 as well.
        EXPECT_NE(table.str().find("\n2 "), std::string::npos) << table.str();
        EXPECT_EQ(table.str().find("\n3 "), std::string::npos) << table.str();
        // Both readers must also say the same about what they passed over, word for word.
        EXPECT_EQ(err.str(), tableErr.str());
    }
}

TEST(SafetyRunSelection, TimesWithTheirOffsets) {
    EXPECT_EQ(UtcSeconds("1970-01-01T00:00:00Z"), 0.0);
    // The offset is subtracted: 02:00:01.5 at +02:00 is 00:00:01.5 UTC. A negative one is added
    // and may cross midnight, as in the next line, where 23:00 at -01:00 on the last day of 1969
    // is the first second of 1970.
    EXPECT_EQ(UtcSeconds("1970-01-01T02:00:01.500+02:00"), 1.5);
    EXPECT_EQ(UtcSeconds("1969-12-31T23:00:00-01:00"), 0.0);
    EXPECT_EQ(UtcSeconds("2026-12-25T20:00:00.000000Z"), 1798228800.0);
    // Text that is no time gives nullopt and not 0, because 0 is a valid moment. A thirteenth
    // month and an offset without its colon are refused the same way.
    EXPECT_EQ(UtcSeconds("yesterday"), std::nullopt);
    EXPECT_EQ(UtcSeconds("2026-13-25T20:00:00Z"), std::nullopt);
    EXPECT_EQ(UtcSeconds("2026-12-25T20:00:00+0200"), std::nullopt);
}

TEST(SafetyRunClaim, WhatEachRecordClaims) {
    journal::RunRecord restore = Record("ERPDoActions");
    // The category in use, 0, is read twice: the new rates of 5 go to it, and its old ones leave
    // it for 10. Hence 5, 0, 0, 10 below.
    restore.categories = {Role("newRates", 5), Role("inUse", 0), Role("oldRatesTo", 10)};
    restore.statements = {Ran("update InvVat set TaxCat = 10 where TaxCat = 0")};
    const RunClaim r = Claim(restore);
    EXPECT_EQ(r.kind, RunKind::Switch);
    EXPECT_EQ(std::vector<int32_t>({r.newCat, r.toNewCat, r.oldCat, r.toOldCat}), std::vector<int32_t>({5, 0, 0, 10}));
    EXPECT_TRUE(r.ran);

    journal::RunRecord items = Record("run items");
    items.categories = {Role("new", 2)};
    EXPECT_THROW(Claim(items), ClaimError);  // no keys
    items.keys = "12,15";
    const RunClaim i = Claim(items);
    // The current category is optional for an item change, while the keys and the new category are
    // not left to a guess.
    EXPECT_EQ(i.currentCategory, std::nullopt);
    EXPECT_EQ(i.newCategory, 2);
    EXPECT_FALSE(i.ran);  // no statement was sent

    // A record edited by hand: numbers out of every range are no codes.
    for (const char* code : {"1e10", "-1e300", "2.5", "\"7\""}) {
        std::string line = journal::FormatRecord(restore);
        // The 8 characters replaced are "code":5 with its quotes, the code of newRates. 1e10 and
        // -1e300 do not fit 32 bits, 2.5 is no whole number, and "7" is a text. All must end in a
        // ClaimError, not in a converted number.
        line.replace(line.find("\"code\":5"), 8, std::string("\"code\":") + code);
        EXPECT_THROW(ClaimOf(ParseJson(line), 1), ClaimError) << code;
    }
    std::string huge = journal::FormatRecord(restore);
    // The fixture's statement has no row count, which is written as null. A count out of range is
    // read as unknown instead of refusing the record, since the claim can stand without a count
    // but not without its categories.
    huge.replace(huge.find("\"rows\":null"), 11, "\"rows\":1e300");
    EXPECT_EQ(ClaimOf(ParseJson(huge), 1).statements.at(0).rows, std::nullopt);

    // A procedure that is no run of the books has nothing to claim. NewVATApply is known, but here
    // it names the category in use without the one its old rates went to.
    journal::RunRecord unknown = Record("journal");
    EXPECT_THROW(Claim(unknown), ClaimError);
    journal::RunRecord noRole = Record("NewVATApply");
    noRole.categories = {Role("normalInUse", 0)};
    EXPECT_THROW(Claim(noRole), ClaimError);
}

// The dialects' forms of one step read the same: the table, the category
// read and the one written.
TEST(SafetyStatementSteps, EachFormOfAStepReadsTheSame) {
    // Holds the numbers 1 and 12, neither of which may be taken for a category.
    const std::string condition = " and (UpdCost=1 or tbl.Type1<>12)";
    // In the last three columns -1 means that the statement names none. A rate statement, for
    // example, reads category 1 and VAT category 2 and writes a rate, so its to is -1. In the
    // joined form the table is the one updated, HistDocHdSal, and not the dochdsal it is joined
    // to.
    const struct {
        std::string sql;
        StepKind kind;
        const char* table;
        int32_t from, to, vat;
    } cases[] = {
        {"update Client set TaxCat = 10 where TaxCat = 0", StepKind::Move, "Client", 0, 10, -1},
        {"update HistDocHdSal set HistDocHdSal.TaxCat=7 from HistDocHdSal inner join dochdsal tbl on "
         "HistDocHdSal.DocumentAA=tbl.AA  inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where  tbl.TaxCat=0" +
             condition,
         StepKind::Move, "HistDocHdSal", 0, 7, -1},
        {"update DocHdSal tbl set tbl.TaxCat=7 where exists(select 1 from DocParam where tbl.ParamsCode = "
         "DocParam.Code and  tbl.TaxCat=0" + condition + ")",
         StepKind::Move, "DocHdSal", 0, 7, -1},
        {"insert into APMdlAcs(PostModelID, AccTypeAA, AccModelID, TaxCategory, AccountCode) select PostModelID, "
         "AccTypeAA, AccModelID, 7, AccountCode from APMdlAcs where TaxCategory=0",
         StepKind::Copy, "APMdlAcs", 0, 7, -1},
        {"Update InvVat set VATVal=? where TaxCat=1 and VatCtgr=2", StepKind::Rate, "InvVat", 1, -1, 2},
        {"update material set vatctgr =3 where vatctgr=2 and aa in (15)", StepKind::Move, "material", 2, 3, -1},
        // A number that runs on into a name is none; neither is a text.
        {"update Client set TaxCat = 10x where TaxCat = 0", StepKind::Other, "Client", -1, -1, -1},
        {"update Client set TaxCat = '10' where TaxCat = 0", StepKind::Other, "Client", 0, -1, -1},
        {"delete from Client where TaxCat = 0", StepKind::Other, "Client", -1, -1, -1},
    };
    for (const auto& c : cases) {
        const StatementStep step = StepOf(c.sql);
        EXPECT_EQ(step.kind, c.kind) << c.sql;
        EXPECT_EQ(step.table, c.table) << c.sql;
        // For a step of no known kind only the kind and the table are compared, not its
        // categories.
        if (c.kind == StepKind::Other) continue;
        EXPECT_EQ(std::vector<int32_t>({step.from, step.to, step.vatCategory}), std::vector<int32_t>({c.from, c.to, c.vat}))
            << c.sql;
    }
}

// A transfer of both regimes on the small books, every statement as the
// engine sends it, with the rows MariaDB counts.
journal::RunRecord WholeTransfer() {
    journal::RunRecord r = Record("run transfer");
    // The order matters to the tests that edit this record: categories[3] is where the old reduced
    // rates went, and rates[0] and rates[1] are the normal and the reduced regime.
    r.categories = {Role("normalInUse", 0), Role("normalOldRatesTo", 7), Role("reducedInUse", 1),
                    Role("reducedOldRatesTo", 8)};
    r.rates = {{"normal", {25, 14, 0}}, {"reduced", {18, 0, 5}}};
    // Rows and rate are set only here, so a statement without a bound rate keeps nullopt.
    const auto counted = [](std::string sql, int64_t rows, std::optional<double> rate = std::nullopt) {
        journal::StatementRecord s = Ran(std::move(sql));
        s.rows = rows;
        s.rate = rate;
        return s;
    };
    const std::string state = " and (UpdCost=1 or tbl.Type1<>12)";
    for (const auto& [from, to, rates, history, documents] :
         {std::tuple{0, 7, std::vector<double>{25, 14, 0}, 2, 1}, std::tuple{1, 8, std::vector<double>{18, 0, 5}, 1, 1}}) {
        const std::string f = std::to_string(from), t = std::to_string(to);
        r.statements.push_back(counted(RatesCopy(from, to).sql, 3));
        // A rate of 0 sends no statement. With 25, 14, 0 the normal regime binds VAT categories 0
        // and 1, and with 18, 0, 5 the reduced one binds 0 and 2.
        for (std::size_t vat = 0; vat < rates.size(); ++vat)
            if (rates[vat] > 0)
                r.statements.push_back(counted("Update InvVat set VATVal=? where TaxCat=" + f +
                                                   " and VatCtgr=" + std::to_string(vat),
                                               1, rates[vat]));
        // The history comes before the sales documents because it finds its rows through the
        // category of the document each belongs to. Once the documents had moved, this join would
        // find none of them in the old category.
        r.statements.push_back(counted("update HistDocHdSal set HistDocHdSal.TaxCat=" + t +
                                           " from HistDocHdSal inner join dochdsal tbl on HistDocHdSal.DocumentAA=tbl.AA "
                                           " inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code where  tbl.TaxCat=" +
                                           f + state,
                                       history));
        r.statements.push_back(counted("update InvPrC set TaxCat = " + t + " where TaxCat = " + f, 1));
        r.statements.push_back(counted("update DocHdSal set DocHdSal.TaxCat=" + t +
                                           " from DocHdSal tbl  inner JOIN DocParam ON tbl.ParamsCode = DocParam.Code "
                                           "where  tbl.TaxCat=" + f + state,
                                       documents));
        // This one adds rows and leaves the old ones where they are. The small books have two such
        // rows in category 0 and one in category 1.
        r.statements.push_back(counted("insert into APMdlAcs(PostModelID, AccTypeAA, AccModelID, TaxCategory, "
                                       "AccountCode) select PostModelID, AccTypeAA, AccModelID, " + t +
                                           ", AccountCode from APMdlAcs where TaxCategory=" + f,
                                       from == 0 ? 2 : 1));
        r.statements.push_back(counted("update DocHdPur set TaxCat = " + t + " where TaxCat = " + f, 1));
    }
    return r;
}

// What the check finds of a record against the snapshot, before any row is
// read: the record's disagreements with itself, then the moves whose counts
// the snapshot's rows do not bear out.
std::vector<std::string> DisagreementsOf(const journal::RunRecord& record) {
    const Snapshot before = Books();
    // Throws ClaimError where the record cannot be read as a run at all, and leaves it to the
    // caller.
    const RunClaim claim = Claim(record);
    std::vector<std::string> found = Disagreements(claim);
    // The empty comparison stands for books not yet read, so what is found here comes from the
    // snapshot and the record alone.
    for (std::string& changed : RowsChangedUnderMoves(claim, ExpectedAfter(before, claim), Comparison{}, std::nullopt))
        found.push_back(std::move(changed));
    return found;
}

// A finding that puts the fault on the rows rather than on the record.
bool BlamesTheRows(const std::string& findings, const char* said) {
    const std::string head = "rows changed since the snapshot: ";
    const std::size_t at = findings.find(said);
    // On the first line rfind finds no line break and returns npos, and npos + 1 wraps to 0, the
    // start of the text. Elsewhere the sum is the first character after the break.
    const std::size_t line = at == std::string::npos ? 0 : findings.rfind('\n', at) + 1;
    return at != std::string::npos && findings.compare(line, head.size(), head) == 0 &&
           findings.find("disagrees with itself") == std::string::npos;
}

// Finds the first statement that begins with the text, letter case included, which in a whole
// transfer is the one of the normal regime. When there is none the test is marked failed and 0 is
// returned, so that the caller's edit still has an index.
std::size_t StatementAt(const journal::RunRecord& r, const std::string& starting) {
    for (std::size_t i = 0; i < r.statements.size(); ++i)
        if (r.statements[i].sql.rfind(starting, 0) == 0) return i;
    ADD_FAILURE() << "no statement " << starting;
    return 0;
}

// A record edited by hand, or written wrong, whose parts no longer agree:
// each is named, and the whole record agrees with itself. A row count that
// the snapshot does not bear out is no part of the record disagreeing: it is
// named as rows that changed.
TEST(SafetyRecordAgreement, TheStatementsAgainstTheInputsAndTheRows) {
    // The untouched record gives no finding, so whatever the cases below report comes from their
    // one edit.
    EXPECT_EQ(DisagreementsOf(WholeTransfer()), std::vector<std::string>{});
    // Each edit breaks one side of a pair. Setting the reduced regime's second rate from 0 to 9,
    // for instance, makes the inputs call for a statement that was never sent, while changing the
    // normal 14 to 13 leaves the statement binding 14.
    const struct {
        const char* name;
        std::function<void(journal::RunRecord&)> edit;
        const char* said;
        bool rowsChanged = false;
    } cases[] = {
        {"a statement removed",
         [](journal::RunRecord& r) { r.statements.erase(r.statements.begin() + StatementAt(r, "update DocHdSal")); },
         "the move of DocHdSal from category 0 → 7, and no statement"},
        {"a statement's rows changed",
         [](journal::RunRecord& r) { r.statements[StatementAt(r, "update HistDocHdSal")].rows = 5; },
         "counted 5 rows, and the snapshot's rows it moves are 2", true},
        {"a rate changed in the inputs but not in the bound rate",
         [](journal::RunRecord& r) { r.rates[0].rates[1] = 13; }, "binds the rate 14, and its inputs give 13"},
        {"a rate given in the inputs whose statement is gone",
         [](journal::RunRecord& r) { r.rates[1].rates[1] = 9; }, "the rate 9 of VAT category 1 of category 1"},
        {"a category changed in the inputs",
         [](journal::RunRecord& r) { r.categories[3].code = 9; }, "fits none of the regimes"},
        {"a statement added",
         [](journal::RunRecord& r) { r.statements.push_back(Ran("update Client set TaxCat = 3 where TaxCat = 4")); },
         "\"update Client set TaxCat = 3 where TaxCat = 4\" is none that its inputs call for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal::RunRecord r = WholeTransfer();
        c.edit(r);
        std::string all;
        // An edit may be refused while the claim is read or be found by the comparison after it.
        // Either text is accepted, as long as it says what is expected.
        try {
            for (const std::string& d : DisagreementsOf(r)) all += d + "\n";
        } catch (const ClaimError& why) {
            all = why.what();
        }
        EXPECT_NE(all.find(c.said), std::string::npos) << all;
        if (c.rowsChanged) EXPECT_TRUE(BlamesTheRows(all, c.said)) << all;
    }
}

TEST(SafetyRecordAgreement, AnItemChangeTakesTheKeysAndTheCategoryItsInputsName) {
    // Keys, current and new category each stand twice in this record, in its inputs and in its
    // statement. The cases change one copy and leave the other.
    journal::RunRecord items = Record("UpdateVATCateg");
    items.categories = {Role("current", 1), Role("new", 3)};
    items.keys = "15";
    items.statements = {Ran("update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where "
                            "aa in (15))")};
    items.statements[0].rows = 1;
    EXPECT_EQ(DisagreementsOf(items), std::vector<std::string>{});
    const struct {
        const char* name;
        std::function<void(journal::RunRecord&)> edit;
        const char* said;
        bool rowsChanged = false;
    } cases[] = {
        {"other keys", [](journal::RunRecord& r) { r.keys = "16"; }, "does not take the keys its inputs name (16)"},
        {"another current category", [](journal::RunRecord& r) { r.categories[0].code = 2; },
         "its inputs name the current category 2, and its statement takes the items of category 1"},
        {"another new category", [](journal::RunRecord& r) { r.categories[1].code = 4; },
         "the move of material from category 1 → 4, and no statement"},
        {"rows the snapshot does not bear out", [](journal::RunRecord& r) { r.statements[0].rows = 2; },
         "counted 2 rows, and the snapshot's rows it moves are 1", true},
        {"more keys recorded than rows taken", [](journal::RunRecord& r) { r.statements[0].keys = {"15", "16"}; },
         "records 1 rows and names 2 keys of the rows it took"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal::RunRecord r = items;
        c.edit(r);
        std::string all;
        // No edit here is expected to make the record unreadable: a ClaimError would leave the
        // loop and fail the test.
        for (const std::string& d : DisagreementsOf(r)) all += d + "\n";
        EXPECT_NE(all.find(c.said), std::string::npos) << all;
        if (c.rowsChanged) EXPECT_TRUE(BlamesTheRows(all, c.said)) << all;
    }
}

// A journal with the snapshot's record among the runs: which runs stand
// between it and the run named, and which do not.
constexpr const char* kDigest = "ab12";

// The snapshot of the data source "erp", whose server named its database "books".
journal::RunRecord SnapshotTakenRecord(const char* digest = kDigest) {
    // 22:00 at +02:00 is the same moment as kSnapshot. Two of these records differ in nothing but
    // the digest, so the digest alone tells one snapshot from another.
    return SnapshotRecordOf("erp", "books", "", {digest, kSnapshot, "night.json"}, {"2026-12-25T22:00:00.000+02:00", "admin", "ERP-01"});
}

journal::RunRecord On(const char* procedure, const char* target, journal::Outcome outcome = journal::Outcome::Committed) {
    // Every run made here carries the same time, half an hour after the snapshot, so its place in
    // the journal is what sets it before or after another.
    journal::RunRecord r = At(procedure, "2026-12-25T22:30:00.000+02:00", outcome);
    r.target = target;
    return r;
}

// A run of qorvat that names the database as its server named it.
journal::RunRecord OnServer(const char* procedure, const char* target, const char* database) {
    journal::RunRecord r = On(procedure, target);
    r.database = database;
    return r;
}

// The server is left empty here and filled in by the test that tells servers apart.
const SnapshotFacts kFacts{kDigest, kSnapshot, "books", "erp"};

// An empty answer means that the run was placed. Only a UsageError counts as a refusal, and any
// other exception fails the test.
std::string Refusal(const std::vector<JournalRun>& runs, int run, const std::set<int>& passOver = {}) {
    try {
        PlaceRun(runs, kFacts, run, passOver);
    } catch (const UsageError& why) {
        return why.what();
    }
    return "";
}

TEST(SafetySnapshotPlace, TheSnapshotsRecordTakesNoNumberAndPlacesIt) {
    const auto runs = Journal({At("NewVATApply", "2026-12-25T23:00:00.000+02:00"), SnapshotTakenRecord(),
                               On("run switch", "erp")});
    ASSERT_EQ(runs.size(), 3u);
    // The snapshot's record stays in the list with number 0, so from here on an index no longer
    // gives the run's number: runs[2] is run 2.
    EXPECT_EQ(runs[1].number, 0);
    EXPECT_EQ(runs[2].number, 2);
    // Run 1 is dated after the snapshot by its clock, but the journal has it before.
    const RunPlace place = PlaceRun(runs, kFacts, std::nullopt, {});
    EXPECT_TRUE(place.recorded);
    EXPECT_EQ(place.run->number, 2);
    // Once the journal records the snapshot, the order of its lines outweighs the clock: run 1 is
    // dated 21:00 UTC, an hour after the snapshot, and is refused all the same.
    EXPECT_NE(Refusal(runs, 1).find("records the snapshot after run 1"), std::string::npos);
    // A file that claims to be this snapshot with another digest.
    EXPECT_NE(Refusal(Journal({SnapshotTakenRecord("cd34"), On("run switch", "erp")}), 1)
                  .find("is not the one that the journal recorded"),
              std::string::npos);
}

TEST(SafetySnapshotPlace, WhatStandsBetweenTheSnapshotAndTheRun) {
    using journal::Outcome;
    const struct {
        const char* name;
        journal::RunRecord between;
        bool stands;
    } cases[] = {
        {"an undo", On("run undo", "erp"), true},
        {"an add-in's run, which names no database", On("UpdateVATCateg", ""), true},
        {"a qorvat run of this database", On("run items", "erp"), true},
        {"an item change that failed part of the way", On("run items", "erp", Outcome::Failed), true},
        {"a qorvat run of another database", On("run transfer", "other"), false},
        // The server's name decides where a record has it, whatever the connection string said.
        {"a qorvat run of these books through another connection string", OnServer("run items", "srv/x", "books"), true},
        {"an undo of these books through another connection string", OnServer("run undo", "", "books"), true},
        {"a qorvat run whose connection string changed to another database", OnServer("run items", "erp", "other"),
         false},
        {"an undo of another database", On("run undo", "other"), false},
        {"a plan", On("plan switch", "erp", Outcome::Planned), false},
        {"an add-in's run whose outcome went unnoted", [] {
             journal::RunRecord r = On("NewVATApply", "", Outcome::Interrupted);
             r.missed = {"outcome"};
             return r;
         }(), true},
        {"a run rolled back", On("run switch", "erp", Outcome::RolledBack), false},
        {"another snapshot", SnapshotTakenRecord("ef56"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = Journal({SnapshotTakenRecord(), c.between, On("run switch", "erp"), On("run undo", "erp")});
        // The run checked is the switch, one before the closing undo. It is run 2 in most cases,
        // but run 1 where the record between is another snapshot, which takes no number. Counting
        // back from the end covers both.
        const int run = runs.back().number - 1;
        const std::string refusal = Refusal(runs, run);
        EXPECT_EQ(!refusal.empty(), c.stands) << refusal;
        if (!c.stands) {
            // The undo after the run is named as a possible cause of changes since.
            const RunPlace place = PlaceRun(runs, kFacts, run, {});
            ASSERT_EQ(place.after.size(), 1u);
            EXPECT_EQ(place.after[0]->number, run + 1);
            continue;
        }
        // A record that stands between is run 1 here, since the snapshot before it has no number.
        // The refusal must list it by that number, which is what the administrator gives to pass
        // it over.
        EXPECT_NE(refusal.find("between the two:\n  run 1 ("), std::string::npos) << refusal;
        // Passed over by the administrator, it stands no more and is listed.
        const RunPlace place = PlaceRun(runs, kFacts, run, {1});
        ASSERT_EQ(place.passedOver.size(), 1u);
        EXPECT_EQ(place.passedOver[0]->number, 1);
    }
    // A number to pass over that the journal does not have is refused instead of ignored, so a
    // mistyped one does not go unseen.
    EXPECT_NE(Refusal(Journal({SnapshotTakenRecord(), On("run switch", "erp")}), 1, {7}).find("no run 7"),
              std::string::npos);
}

// A record that names another server is another company's, even where its
// database has the same name: a copy of the books dumped there.
TEST(SafetySnapshotPlace, ARecordOnAnotherServerIsAnotherCompanys) {
    // Host, data source and database name are the same for both. Only the port and the data
    // directory tell the copy from the company's own server.
    const std::string company = "host erp, port 3306, data directory /var/lib/mysql/";
    const std::string copy = "host erp, port 3307, data directory /srv/copy/";
    SnapshotFacts facts = kFacts;
    facts.server = company;
    const auto onServer = [](const std::string& server) {
        journal::RunRecord r = OnServer("run items", "erp", "books");
        r.server = server;
        return r;
    };
    // A record without a server cannot be told to be another company's, so it stands in the way
    // like one of the same server. The accepted pair, written as one server = the other, makes the
    // copy count as the company's.
    const struct {
        const char* name;
        journal::RunRecord between;
        SameServers accepted;
        bool stands;
    } cases[] = {
        {"the same server", onServer(company), {}, true},
        {"a copy on another server", onServer(copy), {}, false},
        {"another server named one with it", onServer(copy), {company + "=" + copy}, true},
        {"a record written before servers were named", onServer(""), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facts.sameServers = c.accepted;
        const auto runs = Journal({SnapshotTakenRecord(), c.between, On("run switch", "erp")});
        std::string refusal;
        // Refusal is not used here because it places runs by kFacts, while these cases need their
        // own server and accepted pairs. Run 2 is the switch in all of them, as the record between
        // takes number 1.
        try {
            PlaceRun(runs, facts, 2, {});
        } catch (const UsageError& why) {
            refusal = why.what();
        }
        EXPECT_EQ(!refusal.empty(), c.stands) << refusal;
    }
}

}  // namespace
}  // namespace qor::qorvat::safety
