// The row digest each server computes, to the letter: every column but the
// key and the category, converted by its type, NULL marked apart, the
// columns no digest can cover named, and joins that cannot overflow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "safety/read/row_digest.h"

namespace qor::qorvat::safety {
namespace {

// A document with a column of each kind the digest converts, and one of
// each it cannot cover.
const std::vector<ColumnType> kDocumentColumns{
    {"AA", 4, "int", 0},        {"TaxCat", 5, "smallint", 0}, {"VatValue", 3, "decimal", 2},
    {"DocDate", 91, "date", 0}, {"Name", -9, "varchar", 0},    {"AFM", -8, "char", 0},
    {"Notes", -10, "text", 0},  {"Stamp", -2, "timestamp", 0}, {"ChangedAt", 93, "datetime", 0},
};

TEST(SafetyRowDigest, MariaDbJoinsEachColumnByItsLengthAndMarksNullApart) {
    // Left out by the configuration in another letter case than the server's.
    const RowDigestPlan plan = PlanRowDigest(ServerKind::MariaDB, kDocumentColumns, "aa", "TaxCat", {"changedat"});
    EXPECT_EQ(plan.covered, (std::vector<std::string>{"VatValue", "DocDate", "Name", "AFM", "Notes", "Stamp"}));
    EXPECT_TRUE(plan.notCovered.empty());
    EXPECT_EQ(plan.expression,
              "unhex(md5(concat_ws('|', "
              "case when `VatValue` is null then 'N' else concat(length(cast(`VatValue` as char)), ':', "
              "cast(`VatValue` as char)) end, "
              "case when `DocDate` is null then 'N' else concat(length(date_format(`DocDate`, '%Y-%m-%d')), ':', "
              "date_format(`DocDate`, '%Y-%m-%d')) end, "
              "case when `Name` is null then 'N' else concat(length(hex(`Name`)), ':', hex(`Name`)) end, "
              "case when `AFM` is null then 'N' else concat(length(hex(rtrim(`AFM`))), ':', hex(rtrim(`AFM`))) end, "
              // A large object as its own hash, never joined into the row's text.
              "case when `Notes` is null then 'N' else concat(length(md5(`Notes`)), ':', md5(`Notes`)) end, "
              "case when `Stamp` is null then 'N' else concat(length(hex(`Stamp`)), ':', hex(`Stamp`)) end)))");
    // A MariaDB TIMESTAMP reads in the session's zone; its epoch seconds do not.
    const RowDigestPlan instant =
        PlanRowDigest(ServerKind::MariaDB, {{"AA", 4, "int", 0}, {"At", 93, "timestamp", 0}}, "AA", "TaxCat", {});
    EXPECT_EQ(instant.expression,
              "unhex(md5(concat_ws('|', case when `At` is null then 'N' else concat(length(cast(unix_timestamp(`At`) as "
              "char)), ':', cast(unix_timestamp(`At`) as char)) end)))");
}

TEST(SafetyRowDigest, SqlServerHashesEachColumnAndLeavesTheRowVersionOut) {
    const RowDigestPlan plan = PlanRowDigest(ServerKind::SqlServer, kDocumentColumns, "AA", "TaxCat", {});
    EXPECT_EQ(plan.notCovered,
              (std::vector<std::string>{"Notes (a large object, which HASHBYTES takes whole only from SQL Server 2016 on)",
                                        "Stamp (a row version, which the server changes with every write)"}));
    EXPECT_EQ(plan.expression,
              "convert(char(32), hashbytes('MD5', "
              "coalesce(convert(char(32), hashbytes('MD5', convert(varchar(50), [VatValue])), 2), 'N') + "
              "coalesce(convert(char(32), hashbytes('MD5', convert(varchar(10), [DocDate], 23)), 2), 'N') + "
              "coalesce(convert(char(32), hashbytes('MD5', [Name]), 2), 'N') + "
              "coalesce(convert(char(32), hashbytes('MD5', [AFM]), 2), 'N') + "
              "coalesce(convert(char(32), hashbytes('MD5', convert(varchar(27), [ChangedAt], 121)), 2), 'N')), 2)");
}

TEST(SafetyRowDigest, OracleConvertsNumbersAndTimesWithoutTheSessionsSettings) {
    const std::vector<ColumnType> columns{{"AA", 3, "NUMBER", 0},       {"TAXCAT", 3, "NUMBER", 0},
                                          {"VATVALUE", 3, "NUMBER", 2}, {"DOCDATE", 93, "DATE", 0},
                                          {"NAME", -9, "NVARCHAR2", 0}, {"NOTES", -10, "NCLOB", 0},
                                          {"AT", 93, "TIMESTAMP(6) WITH TIME ZONE", 6}};
    const RowDigestPlan plan = PlanRowDigest(ServerKind::Oracle, columns, "AA", "TaxCat", {});
    EXPECT_EQ(plan.notCovered, std::vector<std::string>{"NOTES (an NCLOB, which DBMS_CRYPTO.HASH has no form for)"});
    EXPECT_EQ(plan.expression,
              "rawtohex(standard_hash("
              "nvl(rawtohex(standard_hash(to_char(\"VATVALUE\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,'''), 'MD5')), "
              "'N') || "
              "nvl(rawtohex(standard_hash(to_char(\"DOCDATE\", 'SYYYY-MM-DD HH24:MI:SS'), 'MD5')), 'N') || "
              "nvl(rawtohex(standard_hash(\"NAME\", 'MD5')), 'N') || "
              "nvl(rawtohex(standard_hash(to_char(sys_extract_utc(\"AT\"), 'SYYYY-MM-DD HH24:MI:SS.FF9') || ' ' || "
              "to_char(\"AT\", 'TZR'), 'MD5')), "
              "'N'), 'MD5'))");
}

// Counts by searching again one character past each match. The callers include the opening bracket
// in the word, so that only calls are counted.
std::size_t Occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST(SafetyRowDigest, ManyColumnsAreHashedInGroupsThatCannotOverflow) {
    std::vector<ColumnType> wide{{"AA", 4, "int", 0}, {"TaxCat", 5, "smallint", 0}};
    for (int i = 0; i < 300; ++i) wide.push_back({"C" + std::to_string(i), 4, "int", 0});
    // 300 column hashes; then groups of 32-digit hashes short of the limit
    // (120 in Oracle's 4000 bytes, 240 in HASHBYTES's 8000), then one.
    const std::string oracle = PlanRowDigest(ServerKind::Oracle, wide, "AA", "TaxCat", {}).expression;
    // 120 hashes of 32 characters make 3840, below 4000, so 300 columns need groups of 120, 120
    // and 60, and one outer hash joins the three.
    EXPECT_EQ(Occurrences(oracle, "standard_hash("), 300u + 3u + 1u);
    const std::string server = PlanRowDigest(ServerKind::SqlServer, wide, "AA", "TaxCat", {}).expression;
    // 240 hashes make 7680, below 8000, so two groups of 240 and 60 are enough.
    EXPECT_EQ(Occurrences(server, "hashbytes("), 300u + 2u + 1u);
    // The last column sits in the partly filled group, which would be the one lost if only full
    // groups were written out.
    EXPECT_NE(server.find("[C299]"), std::string::npos);
}

// A check follows the snapshot's record of each column's coverage, not the
// rights it finds: a right to hash granted or taken since the snapshot
// changes no digest. A column the record does not name (added since) is
// planned by the rights of the day.
TEST(SafetyRowDigest, TheSnapshotsRecordDecidesEachColumnsCoverageWhateverTheRightsNow) {
    const std::vector<ColumnType> columns{{"AA", 3, "NUMBER", 0},  {"TAXCAT", 3, "NUMBER", 0}, {"NAME", 12, "VARCHAR2", 0},
                                          {"NOTES", -1, "CLOB", 0}, {"MEMO", -4, "BLOB", 0}};
    const std::string notes = "dbms_crypto.hash(\"NOTES\", 2)", memo = "dbms_crypto.hash(\"MEMO\", 2)";
    const std::vector<ColumnCoverage> tookNone{{"NAME", Coverage::Form}, {"NOTES", Coverage::None}, {"MEMO", Coverage::None}};
    const std::vector<ColumnCoverage> hashedBoth{{"NAME", Coverage::Form}, {"NOTES", Coverage::Hash}, {"MEMO", Coverage::Hash}};
    const std::vector<ColumnCoverage> memoAddedSince{{"NAME", Coverage::Form}, {"NOTES", Coverage::None}};
    struct Case {
        const char* name;
        bool right;
        const std::vector<ColumnCoverage>* recorded;
        std::vector<ColumnCoverage> coverage;
        bool hashesNotes, hashesMemo;
    };
    const std::vector<Case> cases{
        {"a snapshot with the right", true, nullptr, hashedBoth, true, true},
        {"a snapshot without it", false, nullptr, tookNone, false, false},
        {"a check granted the right since", true, &tookNone, tookNone, false, false},
        {"a check whose right was taken since", false, &hashedBoth, hashedBoth, true, true},
        {"a column added since", true, &memoAddedSince, {memoAddedSince[0], memoAddedSince[1], {"MEMO", Coverage::Hash}},
         false, true},
    };
    for (const Case& c : cases) {
        DigestRules rules{kSnapshotFormat, HashRights{c.right}, c.recorded};
        const RowDigestPlan plan = PlanRowDigest(ServerKind::Oracle, columns, "AA", "TaxCat", {}, rules);
        EXPECT_EQ(plan.coverage, c.coverage) << c.name;
        EXPECT_EQ(plan.expression.find(notes) != std::string::npos, c.hashesNotes) << c.name;
        EXPECT_EQ(plan.expression.find(memo) != std::string::npos, c.hashesMemo) << c.name;
        EXPECT_EQ(plan.notCovered.size(), std::size_t{!c.hashesNotes} + std::size_t{!c.hashesMemo}) << c.name;
    }
    // A snapshot of format 3 left every large object out, whatever its rights.
    const RowDigestPlan old = PlanRowDigest(ServerKind::Oracle, columns, "AA", "TaxCat", {}, {3, HashRights{true}});
    EXPECT_EQ(old.notCovered, (std::vector<std::string>{"NOTES (a large object)", "MEMO (a large object)"}));
}

// A varchar(max) is hashed whole only from 2016 on: before, HASHBYTES
// refuses it past 8000 bytes, so it is not covered rather than hashed as a
// short text.
TEST(SafetyRowDigest, ASqlServerMaxTextIsHashedWholeOnlyWhereTheServerCan) {
    const std::vector<ColumnType> columns{{"AA", 4, "int", 0}, {"TaxCat", 5, "smallint", 0},
                                          {"Note", 12, "varchar", 0, 0u}};
    const RowDigestPlan before2016 = PlanRowDigest(ServerKind::SqlServer, columns, "AA", "TaxCat", {});
    EXPECT_EQ(before2016.notCovered,
              std::vector<std::string>{"Note (a large object, which HASHBYTES takes whole only from SQL Server 2016 on)"});
    EXPECT_EQ(before2016.expression, "convert(char(32), hashbytes('MD5', ''), 2)");
    const RowDigestPlan since = PlanRowDigest(ServerKind::SqlServer, columns, "AA", "TaxCat", {}, {4, HashRights{true}});
    EXPECT_EQ(since.expression,
              "convert(char(32), hashbytes('MD5', "
              "coalesce(convert(char(32), hashbytes('MD5', convert(char(32), hashbytes('MD5', [Note]), 2)), 2), 'N')), 2)");
    EXPECT_EQ(since.coverage, (std::vector<ColumnCoverage>{{"Note", Coverage::Hash}}));
}

TEST(SafetyRowDigest, NamesAreQuotedInEachDialectsOwnWay) {
    // A closing quote inside a name is doubled, or the name would end there. SQL Server's opening
    // and closing marks differ, and the closing bracket is the one doubled.
    EXPECT_EQ(QuotedName(ServerKind::MariaDB, "a`b"), "`a``b`");
    EXPECT_EQ(QuotedName(ServerKind::SqlServer, "a]b"), "[a]]b]");
    EXPECT_EQ(QuotedName(ServerKind::Oracle, "a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(DatabaseNameQuery(ServerKind::MariaDB), "select database()");
    EXPECT_EQ(DatabaseNameQuery(ServerKind::SqlServer), "select db_name()");
}

}  // namespace
}  // namespace qor::qorvat::safety
