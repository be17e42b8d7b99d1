// Which run a check takes from the journal, and what it reads from the
// record: the only committed run after the snapshot, undo records and plans
// left out, several runs sent back for --run.
#include <gtest/gtest.h>

#include <sstream>

#include "invocation.h"
#include "journal_table.h"
#include "qorvat_safety_fixture.h"
#include "safety/run_claim.h"

namespace qor::companion::safety {
namespace {

using namespace fixture;

std::vector<JournalRun> Journal(const std::vector<journal::RunRecord>& records, const std::string& junk = "") {
    std::string text = junk;
    for (const journal::RunRecord& r : records) text += journal::FormatRecord(r);
    std::istringstream in(text);
    std::ostringstream err;
    return ReadJournalRuns(in, err);
}

journal::RunRecord At(const char* procedure, const char* time, journal::Outcome outcome = journal::Outcome::Committed) {
    journal::RunRecord r = Record(procedure, time);
    r.outcome = outcome;
    return r;
}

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
    EXPECT_EQ(SelectRun(runs, kSnapshot, std::nullopt).number, 4);
    // The journal's times carry their offsets: 21:59 at +02:00 is 19:59 UTC,
    // after a snapshot at 19:58 UTC, which then guards two runs.
    EXPECT_THROW(SelectRun(runs, "2026-12-25T19:58:00Z", std::nullopt), UsageError);
}

TEST(SafetyRunSelection, SeveralRunsAskForRunAndRunNIsJudged) {
    const auto runs = Journal({At("NewVATApply", "2026-12-25T22:01:00.000+02:00"),
                               At("UpdateVATCateg", "2026-12-25T22:02:00.000+02:00"),
                               At("run undo", "2026-12-25T22:03:00.000+02:00"),
                               At("run items", "2026-12-25T21:00:00.000+02:00"),
                               At("run items", "2026-12-25T22:04:00.000+02:00", journal::Outcome::Failed)});
    try {
        SelectRun(runs, kSnapshot, std::nullopt);
        ADD_FAILURE() << "two runs taken as one";
    } catch (const UsageError& why) {
        const std::string text = why.what();
        EXPECT_NE(text.find("--run"), std::string::npos) << text;
        EXPECT_NE(text.find("run 1 "), std::string::npos) << text;
        EXPECT_NE(text.find("run 2 "), std::string::npos) << text;
        EXPECT_EQ(text.find("run 3 "), std::string::npos) << text;
    }
    EXPECT_EQ(SelectRun(runs, kSnapshot, 2).number, 2);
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
    EXPECT_TRUE(RecordedBefore(runs[3], kSnapshot));
    EXPECT_FALSE(RecordedBefore(runs[1], kSnapshot));
    EXPECT_THROW(SelectRun(Journal({}), kSnapshot, std::nullopt), UsageError);
}

TEST(SafetyRunSelection, LinesThatAreNoRecordDoNotShiftTheNumbers) {
    const auto runs = Journal({At("NewVATApply", "2026-12-25T22:01:00.000+02:00")}, "{\"cut\r\n[1]\r\n");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].number, 1);
}

// The check and the undo take --run N as qorvat journal shows it: a line
// that the table passes over takes no number here either, and a first
// record behind a byte order mark is run 1 in both.
TEST(SafetyRunSelection, NumberedAsQorvatJournalNumbersThem) {
    const std::string record = journal::FormatRecord(At("NewVATApply", "2026-12-25T22:01:00.000+02:00"));
    const std::vector<std::string> journals{
        "\xEF\xBB\xBF" + record + record,
        "{\"time\":\"x\",\"procedure\":\"run switch\",\"outcome\":\"committed\",\"statements\":7,"
        "\"messages\":[]}\r\n" + record + record,
    };
    for (const std::string& text : journals) {
        std::istringstream in(text);
        std::ostringstream err;
        const std::vector<JournalRun> runs = ReadJournalRuns(in, err);
        std::istringstream again(text);
        std::ostringstream table, tableErr;
        ASSERT_EQ(PrintJournal(again, std::nullopt, table, tableErr), 0);
        ASSERT_EQ(runs.size(), 2u) << err.str();
        EXPECT_EQ(runs[0].number, 1);
        EXPECT_EQ(runs[1].number, 2);
        EXPECT_NE(table.str().find("\n2 "), std::string::npos) << table.str();
        EXPECT_EQ(table.str().find("\n3 "), std::string::npos) << table.str();
        EXPECT_EQ(err.str(), tableErr.str());
    }
}

TEST(SafetyRunSelection, TimesWithTheirOffsets) {
    EXPECT_EQ(UtcSeconds("1970-01-01T00:00:00Z"), 0.0);
    EXPECT_EQ(UtcSeconds("1970-01-01T02:00:01.500+02:00"), 1.5);
    EXPECT_EQ(UtcSeconds("1969-12-31T23:00:00-01:00"), 0.0);
    EXPECT_EQ(UtcSeconds("2026-12-25T20:00:00.000000Z"), 1798228800.0);
    EXPECT_EQ(UtcSeconds("yesterday"), std::nullopt);
    EXPECT_EQ(UtcSeconds("2026-13-25T20:00:00Z"), std::nullopt);
    EXPECT_EQ(UtcSeconds("2026-12-25T20:00:00+0200"), std::nullopt);
}

TEST(SafetyRunClaim, WhatEachRecordClaims) {
    journal::RunRecord restore = Record("ERPDoActions");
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
    EXPECT_EQ(i.currentCategory, std::nullopt);
    EXPECT_EQ(i.newCategory, 2);
    EXPECT_FALSE(i.ran);  // no statement was sent

    // A record edited by hand: numbers out of every range are no codes.
    for (const char* code : {"1e10", "-1e300", "2.5", "\"7\""}) {
        std::string line = journal::FormatRecord(restore);
        line.replace(line.find("\"code\":5"), 8, std::string("\"code\":") + code);
        EXPECT_THROW(ClaimOf(ParseJson(line), 1), ClaimError) << code;
    }
    std::string huge = journal::FormatRecord(restore);
    huge.replace(huge.find("\"rows\":null"), 11, "\"rows\":1e300");
    EXPECT_EQ(ClaimOf(ParseJson(huge), 1).statements.at(0).rows, std::nullopt);

    journal::RunRecord unknown = Record("journal");
    EXPECT_THROW(Claim(unknown), ClaimError);
    journal::RunRecord noRole = Record("NewVATApply");
    noRole.categories = {Role("normalInUse", 0)};
    EXPECT_THROW(Claim(noRole), ClaimError);
}

}  // namespace
}  // namespace qor::companion::safety
