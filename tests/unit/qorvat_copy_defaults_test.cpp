// What a transfer's copy must hold in the columns it takes from no source
// row: the literal defaults each catalogue writes, read to the letter, the
// columns that cannot be compared named as not covered on the copies, and
// a copy's cell set beside its default by the column's type.
#include <gtest/gtest.h>

#include "safety/read/copy_defaults.h"
#include "safety/snapshot/copy_default.h"

namespace qor::qorvat::safety {
namespace {

// Three answers are kept apart: a literal's value, NULL as an empty Cell, and no answer for an
// expression. "((0))" gives Cell("0"), "(NULL)" gives Cell(), and "(getdate())" gives nullopt. A
// quoted 'NULL' is the four-letter text, not the null.
TEST(CopyDefaults, OnlyALiteralIsADefaultToCompare) {
    const struct {
        const char* definition;
        // Two levels of absence: an engaged optional that holds Cell() says the default is NULL,
        // while a disengaged one says there is nothing to compare. Folding them into one would
        // make uuid() look like a NULL default.
        std::optional<Cell> value;  // none: an expression
    } cases[] = {
        // MariaDB's COLUMN_DEFAULT.
        {"NULL", Cell()},
        {"0", Cell("0")},
        {"-1.50", Cell("-1.50")},
        {"'κανένα'", Cell("κανένα")},
        {"'it''s'", Cell("it's")},
        {"''", Cell("")},
        {"'NULL'", Cell("NULL")},
        {"current_timestamp()", std::nullopt},
        {"current_timestamp(6)", std::nullopt},
        {"uuid()", std::nullopt},
        {"1 + 1", std::nullopt},
        {"b'1'", std::nullopt},
        {"'a' 'b'", std::nullopt},
        // SQL Server's definition.
        {"((0))", Cell("0")},
        {"((-1))", Cell("-1")},
        {"('x')", Cell("x")},
        {"(N'κανένα')", Cell("κανένα")},
        {"(NULL)", Cell()},
        {"(getdate())", std::nullopt},
        {"(newid())", std::nullopt},
        {"((1)+(1))", std::nullopt},
        // Oracle's DATA_DEFAULT, as typed.
        {"0 ", Cell("0")},
        {"'x'\n", Cell("x")},
        {"null", Cell()},
        {"sysdate", std::nullopt},
        {"SYS_GUID()", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(LiteralDefault(c.definition), c.value);
    }
}

// DefaultFormOf picks a way of comparing from the column's type, and HoldsDefault applies it. The
// same kind of difference can pass or fail by type: trailing blanks are padding in a CHAR(n), so
// "AB  " holds "AB", but in a text "abc " does not hold "abc".
TEST(CopyDefaults, ACellHoldsItsDefaultByTheColumnsType) {
    const struct {
        const char* name;
        int16_t sqlType;
        Cell literal;
        // The cell as read from the copy. A decimal is judged by value, so "0.0000" holds "0" and
        // "0.0001" does not; NULL and the empty text stay different.
        Cell found;
        bool holds;
    } cases[] = {
        {"a decimal of four places", 3, Cell("0"), Cell("0.0000"), true},
        {"its last digit", 3, Cell("0"), Cell("0.0001"), false},
        {"a double", 8, Cell("1.5"), Cell("1.5"), true},
        {"a double in its seventh digit", 8, Cell("1.5"), Cell("1.5000001"), false},
        {"a whole number given as a text", 4, Cell("7"), Cell("7"), true},
        {"a text, byte for byte", 12, Cell("abc"), Cell("abc "), false},
        {"a CHAR(n) pads", 1, Cell("AB"), Cell("AB  "), true},
        {"a CHAR(n) that differs", 1, Cell("AB"), Cell("AC  "), false},
        {"NULL is only NULL", 12, Cell(), Cell(), true},
        {"NULL where a value stands", 12, Cell(), Cell(""), false},
        {"a value where NULL stands", 3, Cell("0"), Cell(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The literal goes before the found cell. Both are Cells, so the compiler would not notice
        // them swapped.
        EXPECT_EQ(HoldsDefault(DefaultFormOf(ColumnType{"c", c.sqlType, "t", 0}), c.literal, c.found), c.holds);
    }
    // No form means that no literal can be set beside such a column exactly; JudgeCopyColumns then
    // has to name the column as not covered, as it does for Since below.
    EXPECT_EQ(DefaultFormOf(ColumnType{"t", 93, "timestamp", 6}), DefaultForm::None);
    EXPECT_EQ(DefaultFormOf(ColumnType{"b", -2, "binary", 0}), DefaultForm::None);
}

// Each column of a posting-model table beyond the copied ones, as a site
// would have it: the ones with a literal default are compared, every other
// named with why.
TEST(CopyDefaults, EachOtherColumnIsComparedOrNamedAsNotCoveredOnTheCopies) {
    TableRows table;
    table.table = "APMdlAcs";
    table.categoryColumn = "TaxCategory";
    // None of these six gets a row in the catalogue built below. Were one judged like the rest, it
    // would be named as not covered, as Gone is, and the final count of seven would not hold.
    for (const char* copied : {"AA", "PostModelID", "AccTypeAA", "AccModelID", "TaxCategory", "AccountCode"})
        table.columns.push_back({copied, 4, "int", 0});
    const struct {
        const char* column;
        int16_t sqlType;
        const char* typeName;
        // The values follow the columns of ColumnDefaultsQuery: name, default text, whether NULL
        // is allowed, whether the server makes the value. Without a default text the third
        // decides: Plain allows NULL and so defaults to it, Serial does not and has no default.
        // Names match whatever their case, as "note" does for Note.
        CatalogueColumn catalogue;
        // Cell() here asks for a comparison with NULL. Due gets one although its type has no form,
        // since NULL needs no literal of that type.
        std::optional<Cell> compared;  // none: not covered
        const char* why;
    } cases[] = {
        {"Note", 12, "varchar", {"note", Cell("NULL"), true, false}, Cell(), ""},
        {"Flag", 5, "smallint", {"Flag", Cell("-1"), false, false}, Cell("-1"), ""},
        {"Plain", 12, "varchar", {"Plain", std::nullopt, true, false}, Cell(), ""},
        {"Due", 93, "datetime", {"Due", Cell("NULL"), true, false}, Cell(), ""},
        {"Stamp", 93, "timestamp", {"Stamp", Cell("current_timestamp(6)"), false, false}, std::nullopt,
         "its default is an expression: current_timestamp(6)"},
        {"Since", 91, "date", {"Since", Cell("'2026-01-01'"), false, false}, std::nullopt,
         "its type date has no exact literal to set beside it"},
        {"Seq", 4, "int", {"Seq", Cell("NULL"), true, true}, std::nullopt,
         "the server makes its value (an identity, a computed column, one set on update)"},
        {"Serial", 4, "int", {"Serial", std::nullopt, false, false}, std::nullopt, "it has no default"},
        {"Origin", 12, "varchar", {"Origin", Cell("'hand'"), true, false}, std::nullopt, "a trigger on insert may set it"},
        {"ChangedBy", 12, "varchar", {"ChangedBy", Cell("'admin'"), true, false}, std::nullopt,
         "left out by the configuration"},
        {"Gone", 12, "varchar", {"Elsewhere", Cell("NULL"), true, false}, std::nullopt,
         "the server's catalogue does not show its default"},
        // A name that a trigger holds only as part of another word.
        {"Orig", 12, "varchar", {"Orig", Cell("'x'"), true, false}, Cell("x"), ""},
    };
    std::vector<CatalogueColumn> catalogue;
    for (const auto& c : cases) {
        table.columns.push_back({c.column, c.sqlType, c.typeName, 0});
        catalogue.push_back(c.catalogue);
    }
    // Both lists must be filled before this call. The trigger names Origin as a whole word, which
    // rules that column out; Orig occurs only inside Origin and @OrigX and stays compared. The
    // configured "changedby" rules out ChangedBy despite its case.
    JudgeCopyColumns(table, catalogue, {"BEGIN SET NEW.Origin = 'run'; SET @OrigX = 1; END"}, {"changedby"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // The key is the column's name as the table spells it, not as the catalogue does: "Note",
        // not "note".
        const auto kept = table.copyDefaults.find(c.column);
        if (c.compared) {
            // Stops the test here when the entry is missing, since the next line reads through the
            // iterator.
            ASSERT_NE(kept, table.copyDefaults.end());
            EXPECT_EQ(kept->second, *c.compared);
        } else {
            // A column left out must be missing from the defaults and also be listed with its
            // exact reason. Seven rows come this way, from Stamp to Gone.
            EXPECT_EQ(kept, table.copyDefaults.end());
            EXPECT_NE(std::find(table.notCovered.begin(), table.notCovered.end(),
                                std::string(c.column) + " (not covered on the copies: " + c.why + ")"),
                      table.notCovered.end());
        }
    }
    // The key, the category and the copied columns are the copy's own.
    EXPECT_EQ(table.notCovered.size(), 7u);
}

// Whatever the server, the defaults query returns the same four columns in the same order, with 1
// or 0 for the last two, and the trigger query returns one column of trigger text.
TEST(CopyDefaults, EachCatalogueIsAskedInItsOwnWords) {
    EXPECT_EQ(ColumnDefaultsQuery(ServerKind::MariaDB, "APMdlAcs"),
              "select COLUMN_NAME, COLUMN_DEFAULT, case when IS_NULLABLE = 'YES' then 1 else 0 end, "
              "case when EXTRA = '' then 0 else 1 end from information_schema.COLUMNS "
              "where TABLE_SCHEMA = database() and TABLE_NAME = 'APMdlAcs'");
    // The left join keeps columns without a default. A column whose default_object_id is set but
    // has no row in sys.default_constraints is counted as made by the server; otherwise its
    // default would read as absent.
    EXPECT_EQ(ColumnDefaultsQuery(ServerKind::SqlServer, "APMdlAcs"),
              "select c.name, d.definition, convert(int, c.is_nullable), case when c.is_identity = 1 or "
              "c.is_computed = 1 or t.name in ('timestamp', 'rowversion') or (c.default_object_id <> 0 and "
              "d.object_id is null) then 1 else 0 end from sys.columns c join sys.types t on t.user_type_id = "
              "c.user_type_id left join sys.default_constraints d on d.object_id = c.default_object_id "
              "where c.object_id = object_id(N'APMdlAcs')");
    // Oracle stores unquoted names in capitals, hence upper(). The view also lists hidden columns,
    // which the last condition drops.
    EXPECT_EQ(ColumnDefaultsQuery(ServerKind::Oracle, "InvVat"),
              "select column_name, data_default, case nullable when 'Y' then 1 else 0 end, case when "
              "virtual_column = 'YES' or identity_column = 'YES' then 1 else 0 end from all_tab_cols "
              "where owner = sys_context('USERENV', 'CURRENT_SCHEMA') and table_name = upper('InvVat') "
              "and hidden_column = 'NO'");
    EXPECT_EQ(InsertTriggersQuery(ServerKind::MariaDB, "InvVat"),
              "select ACTION_STATEMENT from information_schema.TRIGGERS where EVENT_OBJECT_SCHEMA = database() "
              "and EVENT_OBJECT_TABLE = 'InvVat' and EVENT_MANIPULATION = 'INSERT'");
    // sys.trigger_events has a row for each event, so a trigger on both insert and update is found
    // once, by its INSERT row.
    EXPECT_EQ(InsertTriggersQuery(ServerKind::SqlServer, "InvVat"),
              "select m.definition from sys.triggers tr join sys.sql_modules m on m.object_id = tr.object_id "
              "join sys.trigger_events e on e.object_id = tr.object_id where tr.parent_id = object_id(N'InvVat') "
              "and e.type_desc = 'INSERT'");
    // Oracle puts a trigger's events in one text, such as "INSERT OR UPDATE", so equality would
    // miss those with more than one.
    EXPECT_EQ(InsertTriggersQuery(ServerKind::Oracle, "APMdlAcs"),
              "select trigger_body from all_triggers where table_owner = sys_context('USERENV', 'CURRENT_SCHEMA') "
              "and table_name = upper('APMdlAcs') and triggering_event like '%INSERT%'");
    // A server of no known kind gets an empty query, not one in another server's words.
    EXPECT_EQ(ColumnDefaultsQuery(ServerKind::Other, "InvVat"), "");
}

}  // namespace
}  // namespace qor::qorvat::safety
