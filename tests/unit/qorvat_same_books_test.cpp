// Which books a check or an undo may reach: the server's name for the
// session's database where the snapshot has one, whatever the connection
// string says; the connection string's target only where it has none.
#include <gtest/gtest.h>

#include "safety/check/same_books.h"

namespace qor::qorvat::safety {
namespace {

TEST(SameBooks, TheServersNameDecidesAndTheTargetOnlyWithoutOne) {
    struct Case {
        const char* name;
        const char* snapshotTarget;
        const char* snapshotDatabase;
        const char* dataSource;
        const char* sessionDatabase;
        // nullptr: the books are the snapshot's.
        const char* refusal;
    };
    const Case cases[] = {
        {"the same database named otherwise", "erp", "erp", "mysql", "erp", nullptr},
        {"the same words, another database after connecting", "erp", "erp", "erp", "other",
         "the snapshot was taken of the database erp, and this check would read the database other"},
        {"a session whose server names none", "erp", "erp", "erp", "",
         "the snapshot was taken of the database erp, and this check would read a session whose server names no database"},
        {"no server's name: the target decides", "erp", "", "other", "erp",
         "the snapshot was taken of erp, and this check would read other"},
        {"no server's name, the same target", "erp", "", "erp", "other", nullptr},
        {"neither names anything", "", "", "erp", "erp", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot before;
        before.target = c.snapshotTarget;
        before.database = c.snapshotDatabase;
        std::optional<std::string> refusal = OtherTarget(before, c.dataSource, "this check would read");
        if (!refusal) refusal = OtherDatabase(before, c.sessionDatabase, "this check would read");
        if (c.refusal) EXPECT_EQ(refusal.value_or("(gone on)"), c.refusal);
        else EXPECT_FALSE(refusal) << *refusal;
    }
}

}  // namespace
}  // namespace qor::qorvat::safety
