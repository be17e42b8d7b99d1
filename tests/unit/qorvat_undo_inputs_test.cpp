// The undo reads keys as numbers only where the server describes the key
// column as one, and only keys written as the server writes a number: a
// text column's '07' and '7' are two rows that a number would fold into one,
// each named by its own text.
#include <gtest/gtest.h>

#include "qorvat_safety_fixture.h"
#include "undo/key_condition.h"
#include "undo/undo_inputs.h"

namespace qor::qorvat::undo {
namespace {

using namespace safety::fixture;

TEST(UndoInputs, OnlyAnIntegerKeyColumnIsReadAsNumbers) {
    struct Case {
        const char* name;
        // Without a name: the snapshot does not describe the key column.
        safety::ColumnType keyColumn;
        std::vector<const char*> keys;
        // nullptr: taken, each key a row of its own, named as shown.
        const char* refusal;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"an integer column", {"AA", 4, "int", 0}, {"7", "8"}, nullptr, {"7", "8"}},
        {"a text column, '07' and '7'", {"AA", -9, "varchar", 0}, {"07", "7"}, nullptr, {"'07'", "'7'"}},
        {"a text column of numbers alone", {"AA", -9, "varchar", 0}, {"7"}, nullptr, {"'7'"}},
        {"a text column with a quote and a space", {"AA", -9, "varchar", 0}, {"O'Brien", "7 "}, nullptr,
         {"'7 '", "'O''Brien'"}},
        {"a decimal column", {"AA", 3, "decimal", 2}, {"7.5"}, nullptr, {"'7.5'"}},
        {"an integer written with a zero before it", {"AA", 4, "int", 0}, {"07"}, "not a whole number as the server", {}},
        {"a column with no description, '07' and '7'", {"", 0, "", 0}, {"07", "7"}, nullptr, {"'07'", "'7'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        safety::Snapshot books = Books();
        safety::TableRows& clients = *books.Table("Client");
        clients.columns = {{"TaxCat", 5, "smallint", 0}};
        if (!c.keyColumn.name.empty()) clients.columns.insert(clients.columns.begin(), c.keyColumn);
        clients.rows = safety::RowSet();
        for (const char* key : c.keys) clients.rows.Set(key, 0);
        journal::RunRecord record = Record("NewVATApply");
        record.categories = {Role("normalInUse", 0), Role("normalOldRatesTo", 7), Role("reducedInUse", 1),
                             Role("reducedOldRatesTo", 8)};
        record.rates = {{"normal", {25, 14, 0}}, {"reduced", {0, 0, 0}}};
        record.statements = {RatesCopy(0, 7)};
        const safety::RunClaim claim = Claim(record);
        if (!c.refusal) {
            const UndoInputs in = UndoInputsOf(books, books, claim);
            for (const CategoryRows& t : in.tables) {
                if (t.table != "Client") continue;
                std::vector<std::string> shown;
                for (const auto& [key, category] : t.before) shown.push_back(t.names.Shown(key));
                EXPECT_EQ(shown, c.shown);
            }
            continue;
        }
        try {
            UndoInputsOf(books, books, claim);
            ADD_FAILURE() << "taken";
        } catch (const NotAKey& why) {
            EXPECT_NE(std::string(why.what()).find(c.refusal), std::string::npos) << why.what();
        }
    }
}

}  // namespace
}  // namespace qor::qorvat::undo
