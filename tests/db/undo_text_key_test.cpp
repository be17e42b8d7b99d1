// The undo of a table whose key column is text: its rows go back by their
// keys as the server's text, bound to the statements, so that '07' and '7'
// are two rows, '007' in a category the run left alone is not touched, and
// a key holding a quote or a condition of its own is only a key.
#include <gtest/gtest.h>

#include "undo_rig.h"

namespace qor::dbtest {
namespace {

class UndoOfATextKey : public UndoRig {};

TEST_F(UndoOfATextKey, PutsBackEachRowByItsOwnText) {
    Sql("alter table InvPrC modify AA varchar(20) not null");
    // 1 and 2 (category 0) and 3 and 4 (category 1) move with the new rates; 5 (category 5) stays.
    Sql("update InvPrC set AA = '07' where AA = '1'");
    Sql("update InvPrC set AA = '7' where AA = '2'");
    Sql("update InvPrC set AA = 'Ο''Β, 1' where AA = '3'");
    Sql("update InvPrC set AA = '4'') or (''1''=''1' where AA = '4'");
    Sql("update InvPrC set AA = '007' where AA = '5'");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    EXPECT_EQ(Rows(*Connect(), "select AA, TaxCat from InvPrC order by binary AA"),
              (std::vector<std::string>{"007|5", "07|10", "4') or ('1'='1|11", "6|2", "7|10", "Ο'Β, 1|11"}));
    const ProcessResult check = Check(run);
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;

    const ProcessResult undo = Undo("run", run);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("keys bound: '07', '7', rows 2"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("keys bound: '4'') or (''1''=''1', 'Ο''Β, 1', rows 2"), std::string::npos) << undo.out;
    // No key was written into a statement.
    for (const PlannedStatement& s : ReportedStatements(undo.out))
        if (s.sql.find("InvPrC") != std::string::npos) {
            EXPECT_EQ(s.sql.find("'"), std::string::npos) << s.sql;
        }
    EXPECT_EQ(Rows(*Connect(), "select AA, TaxCat from InvPrC order by binary AA"),
              (std::vector<std::string>{"007|5", "07|0", "4') or ('1'='1|1", "6|2", "7|0", "Ο'Β, 1|1"}));
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
    ExpectSameHostTables(atSnapshot, CaptureHostTables(*Connect()));
    // The undo's record keeps the keys each statement bound.
    std::vector<std::string> recorded;
    const std::vector<JsonValue> records = Journal();
    for (const JsonValue& s : records.back()["statements"].array())
        if (const JsonValue* keys = s.find("keys"))
            for (const JsonValue& key : keys->array()) recorded.push_back(key.text());
    EXPECT_EQ(recorded, (std::vector<std::string>{"07", "7", "4') or ('1'='1", "Ο'Β, 1"}));
}

// A key column of decimals: its keys are bound as texts and compared as the
// column's values, which the driver reads back in their shortest form.
TEST_F(UndoOfATextKey, PutsBackTheRowsOfADecimalKeyByTheirValues) {
    Sql("alter table InvPrC modify AA decimal(10,2) not null");
    Sql("update InvPrC set AA = 7.5 where AA = 2");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    ASSERT_EQ(Check(run).exitCode, 0);

    const ProcessResult undo = Undo("run", run);
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("keys bound: '1', '7.5', rows 2"), std::string::npos) << undo.out;
    EXPECT_EQ(ChecksumsNow(), SnapshotChecksums());
    ExpectSameHostTables(atSnapshot, CaptureHostTables(*Connect()));
}

// A text key's row written under the old-rates category after the run is
// named by its text when the undo refuses to take that category's rates.
TEST_F(UndoOfATextKey, NamesARowWrittenAfterTheRunByItsText) {
    Sql("alter table InvPrC modify AA varchar(20) not null");
    ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
    const int run = Run(NightRun::NewRates);
    Sql("insert into InvPrC (AA, ClientAA, PrepDate, TaxCat, Amount) values ('07', 1, '2026-12-25', 10, 5.00)");

    const ProcessResult undo = Undo("run", run);
    EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
    EXPECT_NE(undo.err.find("InvPrC, category 10, keys '07': written after the run"), std::string::npos) << undo.err;
}

}  // namespace
}  // namespace qor::dbtest
