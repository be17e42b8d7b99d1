// Each type of the three servers in the form its values are read and
// hashed by, to the letter, as the driver describes it. Every form must
// round-trip: a float as its exact bytes or shortest exact text, a decimal
// with every digit of its scale, a time with its fraction and sign, an
// instant with the offset it was written with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "safety/read/column_forms.h"

namespace qor::qorvat::safety {
namespace {

struct FormCase {
    ServerKind kind;
    ColumnType type;
    std::optional<std::string> form;  // none: no exact form, the column is not covered by one
};

std::string Named(ServerKind kind) {
    return kind == ServerKind::MariaDB ? "MariaDB" : kind == ServerKind::SqlServer ? "SQL Server" : "Oracle";
}

constexpr ServerKind kMaria = ServerKind::MariaDB;
constexpr ServerKind kSql = ServerKind::SqlServer;
constexpr ServerKind kOra = ServerKind::Oracle;

const std::vector<FormCase> kForms{
    // MariaDB, as its driver describes each type.
    {kMaria, {"C", 7, "float", 0}, "cast(cast(`C` as double) as char)"},
    {kMaria, {"C", 8, "double", 0}, "cast(cast(`C` as double) as char)"},
    {kMaria, {"C", 3, "decimal", 30}, "cast(`C` as char)"},
    {kMaria, {"C", -5, "bigint", 0}, "cast(`C` as char)"},
    {kMaria, {"C", -7, "bit", 0}, "cast(`C` + 0 as char)"},
    {kMaria, {"C", -2, "bit", 0}, "cast(`C` + 0 as char)"},
    {kMaria, {"C", 1, "enum", 0}, "hex(rtrim(`C`))"},
    {kMaria, {"C", 1, "set", 0}, "hex(rtrim(`C`))"},
    {kMaria, {"C", -9, "varchar", 0}, "hex(`C`)"},
    {kMaria, {"C", -3, "varbinary", 0}, "hex(`C`)"},
    {kMaria, {"C", 91, "date", 0}, "date_format(`C`, '%Y-%m-%d')"},
    {kMaria, {"C", 92, "time", 6}, "time_format(`C`, '%H:%i:%s.%f')"},
    {kMaria, {"C", 93, "datetime", 6}, "date_format(`C`, '%Y-%m-%d %H:%i:%s.%f')"},
    {kMaria, {"C", 93, "timestamp", 6}, "cast(unix_timestamp(`C`) as char)"},
    // JSON and TEXT are large objects, hashed apart (LargeObjectHash).
    {kMaria, {"C", -10, "longtext", 0}, std::nullopt},
    {kMaria, {"C", -4, "blob", 0}, std::nullopt},
    // SQL Server.
    {kSql, {"C", 6, "float", 0}, "convert(binary(8), [C])"},
    {kSql, {"C", 7, "real", 0}, "convert(binary(4), [C])"},
    {kSql, {"C", 3, "decimal", 38}, "convert(varchar(50), [C])"},
    {kSql, {"C", 2, "numeric", 10}, "convert(varchar(50), [C])"},
    {kSql, {"C", 3, "money", 4}, "convert(varchar(30), [C], 2)"},
    {kSql, {"C", 3, "smallmoney", 4}, "convert(varchar(30), [C], 2)"},
    {kSql, {"C", -7, "bit", 0}, "convert(varchar(1), [C])"},
    {kSql, {"C", -5, "bigint", 0}, "convert(varchar(20), [C])"},
    {kSql, {"C", -9, "nvarchar", 0}, "[C]"},
    {kSql, {"C", -8, "nchar", 0}, "[C]"},
    {kSql, {"C", -3, "varbinary", 0}, "[C]"},
    {kSql, {"C", 91, "date", 0}, "convert(varchar(10), [C], 23)"},
    {kSql, {"C", -154, "time", 7}, "convert(varchar(16), [C], 121)"},
    {kSql, {"C", 93, "datetime2", 7}, "convert(varchar(27), [C], 121)"},
    {kSql, {"C", 93, "datetime", 3}, "convert(varchar(27), [C], 121)"},
    {kSql, {"C", -155, "datetimeoffset", 7}, "convert(varchar(34), [C], 121)"},
    {kSql, {"C", -2, "timestamp", 0}, std::nullopt},
    {kSql, {"C", -11, "uniqueidentifier", 0}, std::nullopt},
    {kSql, {"C", -152, "xml", 0}, std::nullopt},
    {kSql, {"C", -10, "ntext", 0}, std::nullopt},
    // Oracle.
    {kOra, {"C", 8, "BINARY_DOUBLE", 0}, "rawtohex(utl_raw.cast_from_binary_double(\"C\"))"},
    {kOra, {"C", 7, "BINARY_FLOAT", 0}, "rawtohex(utl_raw.cast_from_binary_float(\"C\"))"},
    {kOra, {"C", 8, "FLOAT", 0}, "to_char(\"C\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')"},
    {kOra, {"C", 3, "NUMBER", 38}, "to_char(\"C\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')"},
    {kOra, {"C", 12, "VARCHAR2", 0}, "\"C\""},
    {kOra, {"C", -3, "RAW", 0}, "\"C\""},
    {kOra, {"C", 93, "DATE", 0}, "to_char(\"C\", 'SYYYY-MM-DD HH24:MI:SS')"},
    {kOra, {"C", 93, "TIMESTAMP(9)", 9}, "to_char(\"C\", 'SYYYY-MM-DD HH24:MI:SS.FF9')"},
    {kOra, {"C", 93, "TIMESTAMP(6) WITH TIME ZONE", 6},
     "to_char(sys_extract_utc(\"C\"), 'SYYYY-MM-DD HH24:MI:SS.FF9') || ' ' || to_char(\"C\", 'TZR')"},
    {kOra, {"C", 93, "TIMESTAMP(6) WITH LOCAL TIME ZONE", 6},
     "to_char(sys_extract_utc(\"C\"), 'SYYYY-MM-DD HH24:MI:SS.FF9')"},
    {kOra, {"C", 110, "INTERVAL DAY(9) TO SECOND(9)", 9}, "to_char(\"C\")"},
    {kOra, {"C", 107, "INTERVAL YEAR(9) TO MONTH", 0}, "to_char(\"C\")"},
    {kOra, {"C", -1, "LONG", 0}, std::nullopt},
    {kOra, {"C", -4, "BLOB", 0}, std::nullopt},
};

TEST(SafetyColumnForms, EachTypeOfEachServerToTheLetter) {
    for (const FormCase& c : kForms) {
        const ColumnClass cls = ClassOf(c.kind, c.type);
        EXPECT_EQ(ExactForm(c.kind, cls, QuotedName(c.kind, c.type.name), c.type), c.form)
            << Named(c.kind) << " " << c.type.typeName;
    }
}

// The tables kept in full read a number and a time through the same form,
// and a text or a whole number as the driver gives it; a float's bytes are
// written back as its text.
TEST(SafetyColumnForms, TheFullReadTakesTheExactFormOfNumbersAndTimes) {
    struct Full {
        ServerKind kind;
        ColumnType type;
        std::string expression;
        bool floatBytes;
    };
    const std::vector<Full> cases{
        {kMaria, {"VATVal", 3, "decimal", 2}, "cast(`VATVal` as char)", false},
        {kMaria, {"Extra", 7, "float", 0}, "cast(cast(`Extra` as double) as char)", false},
        {kMaria, {"AA", 4, "int", 0}, "`AA`", false},
        {kMaria, {"AccountCode", -9, "varchar", 0}, "`AccountCode`", false},
        {kMaria, {"At", 92, "time", 6}, "time_format(`At`, '%H:%i:%s.%f')", false},
        {kSql, {"Extra", 6, "float", 0}, "convert(binary(8), [Extra])", true},
        {kSql, {"Note", -9, "nvarchar", 0}, "[Note]", false},
        {kOra, {"EXTRA", 8, "BINARY_DOUBLE", 0}, "rawtohex(utl_raw.cast_from_binary_double(\"EXTRA\"))", true},
        {kOra, {"VATVAL", 3, "NUMBER", 2}, "to_char(\"VATVAL\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')", false},
        {kOra, {"NOTES", -1, "CLOB", 0}, "\"NOTES\"", false},
    };
    for (const Full& c : cases) {
        const CellForm form = FullReadForm(c.kind, c.type);
        EXPECT_EQ(form.expression, c.expression) << Named(c.kind) << " " << c.type.typeName;
        EXPECT_EQ(form.floatBytes, c.floatBytes) << Named(c.kind) << " " << c.type.typeName;
    }
}

TEST(SafetyColumnForms, AFloatsBytesAreItsShortestExactText) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"3FB999999999999A", "0.1"},
        {"3FB999999999999B", "0.10000000000000002"},
        {"3fb999999999999a", "0.1"},
        // A real's own shortest text, not its double's (12345.669921875).
        {"4640E6AE", "12345.67"},
        {"3F9E0651", "1.2345678"},
        {"3F9E0652", "1.2345679"},
        {"8000000000000000", "-0"},
        {"0000000000000001", "5e-324"},
        {"7FF0000000000000", "inf"},
        {"3FB99999999999", std::nullopt},
        {"3FB999999999999G", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [hex, text] : cases) EXPECT_EQ(FloatTextOfBytes(hex), text) << hex;
}

// A snapshot of format 3 is checked with the forms it hashed.
TEST(SafetyColumnForms, TheFormsOfFormatThreeWhereTheyDiffer) {
    const std::vector<FormCase> old{
        {kMaria, {"C", 7, "float", 0}, "cast(`C` as char)"},
        {kMaria, {"C", 3, "decimal", 2}, "cast(`C` as char)"},
        {kSql, {"C", 6, "float", 0}, "convert(varchar(30), [C], 3)"},
        {kSql, {"C", 3, "money", 4}, "convert(varchar(50), [C])"},
        {kSql, {"C", -154, "time", 7}, "convert(varchar(16), [C], 114)"},
        {kSql, {"C", -155, "datetimeoffset", 7}, "convert(varchar(34), switchoffset([C], 0), 121)"},
        {kOra, {"C", 8, "BINARY_DOUBLE", 0}, "to_char(\"C\", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')"},
        {kOra, {"C", 93, "DATE", 0}, "to_char(\"C\", 'YYYY-MM-DD HH24:MI:SS')"},
        {kOra, {"C", 93, "TIMESTAMP(6) WITH TIME ZONE", 6}, "to_char(sys_extract_utc(\"C\"), 'YYYY-MM-DD HH24:MI:SS.FF9')"},
        {kOra, {"C", 110, "INTERVAL DAY(9) TO SECOND(9)", 9}, std::nullopt},
    };
    for (const FormCase& c : old)
        EXPECT_EQ(Format3Form(c.kind, ClassOf(c.kind, c.type), QuotedName(c.kind, c.type.name), c.type), c.form)
            << Named(c.kind) << " " << c.type.typeName;
}

// A large object hashed apart, where the server can hash one whole: each
// type's form, with and without the right, and why it is not covered
// where it is not.
TEST(SafetyColumnForms, EachLargeObjectHashedWholeWhereTheServerCan) {
    struct Large {
        ServerKind kind;
        ColumnType type;
        bool right;
        std::optional<std::string> hash;
        std::string why;  // where hash is none
    };
    const std::optional<uint64_t> max = 0u;
    const std::string md5 = "convert(char(32), hashbytes('MD5', ";
    const std::string crypto = "case when \"C\" is null then null else rawtohex(dbms_crypto.hash(\"C\", 2)) end";
    const std::vector<Large> cases{
        // MariaDB's md5 needs no right.
        {kMaria, {"C", -10, "longtext", 0}, false, "md5(`C`)", ""},
        {kMaria, {"C", -4, "blob", 0}, false, "md5(`C`)", ""},
        // SQL Server from 2016 on: the max types as they are, the old ones and xml converted first.
        {kSql, {"C", -9, "nvarchar", 0, max}, true, md5 + "[C]), 2)", ""},
        {kSql, {"C", 12, "varchar", 0, max}, true, md5 + "[C]), 2)", ""},
        {kSql, {"C", -3, "varbinary", 0, max}, true, md5 + "[C]), 2)", ""},
        {kSql, {"C", -1, "text", 0}, true, md5 + "convert(varchar(max), [C])), 2)", ""},
        {kSql, {"C", -10, "ntext", 0}, true, md5 + "convert(nvarchar(max), [C])), 2)", ""},
        {kSql, {"C", -4, "image", 0}, true, md5 + "convert(varbinary(max), [C])), 2)", ""},
        {kSql, {"C", -152, "xml", 0}, true, md5 + "convert(nvarchar(max), [C])), 2)", ""},
        {kSql, {"C", 12, "varchar", 0, max}, false, std::nullopt,
         "a large object, which HASHBYTES takes whole only from SQL Server 2016 on"},
        {kSql, {"C", -1, "text", 0}, false, std::nullopt,
         "a large object, which HASHBYTES takes whole only from SQL Server 2016 on"},
        // Oracle where the user may execute DBMS_CRYPTO; no NCLOB form, and never a LONG.
        {kOra, {"C", -1, "CLOB", 0}, true, crypto, ""},
        {kOra, {"C", -4, "BLOB", 0}, true, crypto, ""},
        {kOra, {"C", -4, "BLOB", 0}, false, std::nullopt, "a large object, and no right to execute DBMS_CRYPTO.HASH"},
        {kOra, {"C", -10, "NCLOB", 0}, true, std::nullopt, "an NCLOB, which DBMS_CRYPTO.HASH has no form for"},
        {kOra, {"C", -1, "LONG", 0}, true, std::nullopt, "a LONG, which no function of the server hashes"},
        {kOra, {"C", -4, "LONG RAW", 0}, true, std::nullopt, "a LONG, which no function of the server hashes"},
    };
    for (const Large& c : cases) {
        const std::string what = Named(c.kind) + " " + c.type.typeName + (c.right ? " with the right" : " without it");
        EXPECT_EQ(ClassOf(c.kind, c.type), ColumnClass::LargeObject) << what;
        EXPECT_EQ(LargeObjectHash(c.kind, QuotedName(c.kind, c.type.name), c.type, HashRights{c.right}), c.hash) << what;
        if (!c.hash) {
            EXPECT_EQ(WhyLargeObjectNotHashed(c.kind, c.type), c.why) << what;
        }
    }
}

// Only the width tells SQL Server's max types from their short kin, which
// are hashed as they are.
TEST(SafetyColumnForms, OnlyTheWidthMakesASqlServerTextALargeObject) {
    EXPECT_EQ(ClassOf(kSql, {"C", 12, "varchar", 0, 8000u}), ColumnClass::Text);
    EXPECT_EQ(ClassOf(kSql, {"C", -3, "varbinary", 0, 8000u}), ColumnClass::Binary);
    EXPECT_EQ(ClassOf(kSql, {"C", -2, "binary", 0, 0u}), ColumnClass::Binary);
    EXPECT_EQ(ClassOf(kSql, {"C", 12, "varchar", 0}), ColumnClass::Text);
    // MariaDB has no max types; a width of 0 there is a VARCHAR(0).
    EXPECT_EQ(ClassOf(kMaria, {"C", 12, "varchar", 0, 0u}), ColumnClass::Text);
}

// What each server is asked for the right to hash a large object, and
// what its answer grants.
TEST(SafetyColumnForms, TheRightToHashLargeObjectsAsEachServerTellsIt) {
    EXPECT_EQ(HashRightsQuery(kSql), "select coalesce(convert(int, serverproperty('ProductMajorVersion')), 0)");
    EXPECT_EQ(HashRightsQuery(kOra),
              "select count(*) from all_procedures where owner = 'SYS' and object_name = 'DBMS_CRYPTO' and "
              "procedure_name = 'HASH'");
    EXPECT_EQ(HashRightsQuery(kMaria), "");
    const std::vector<std::tuple<ServerKind, std::string, bool>> answers{
        {kMaria, "", true},   {kSql, "12", false}, {kSql, "13", true},  {kSql, "16", true},
        {kSql, "0", false},   {kSql, "NULL", false}, {kOra, "1", true}, {kOra, "0", false},
        {kOra, "1x", false},  {ServerKind::Other, "1", false},
    };
    for (const auto& [kind, answer, granted] : answers)
        EXPECT_EQ(HashRightsOf(kind, answer).largeObjects, granted) << Named(kind) << " \"" << answer << "\"";
}

}  // namespace
}  // namespace qor::qorvat::safety
