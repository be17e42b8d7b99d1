// The undo plans from what the check kept, never from a whole read of the
// books: the rows it works out as found must be the rows found, whatever
// moved, went or came since, in tables of whole keys and of texts alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qorvat_safety_fixture.h"
#include "safety/check/checked_run.h"
#include "undo/books_found.h"

namespace qor::qorvat::undo {
namespace {

using namespace safety::fixture;

// The fixture's books with the documents under whole keys, as a real server has them.
safety::Snapshot WholeKeyedBooks() {
    safety::Snapshot books = Books();
    safety::TableRows& documents = *books.Table("DocHdSal");
    // The copy goes into a set of its own because the walk below still reads each category from
    // the old rows by position; the old set is replaced only once the walk is done.
    safety::RowSet whole(true);
    documents.rows.ForEachKey([&](std::size_t at, const safety::Key& key) {
        whole.Insert(key, documents.rows.CategoryAt(at));
    });
    documents.rows = whole;
    safety::RowSet meeting(true);
    // Key 101 is left out of the documents that meet the condition.
    for (const char* key : {"100", "102", "103"}) meeting.Insert(key, std::nullopt);
    books.documentsMeetingCondition = meeting;
    return books;
}

// Each change is laid over the state expected after the run, for both kinds of books. The check
// compares that with the snapshot, and the books worked out from the check alone must match it
// table by table.
TEST(UndoBooksFound, AreTheBooksFoundWhateverChangedSince) {
    using Change = std::function<void(safety::Snapshot&)>;
    const std::vector<std::pair<const char*, Change>> cases{
        {"as the run left them", [](safety::Snapshot&) {}},
        {"a row gone", [](safety::Snapshot& s) { s.Table("DocHdSal")->rows.Erase("101"); }},
        {"the first and the last rows gone",
         [](safety::Snapshot& s) {
             s.Table("DocHdSal")->rows.Erase("100");
             s.Table("DocHdSal")->rows.Erase("103");
         }},
        {"a row in another category", [](safety::Snapshot& s) { s.Table("Client")->rows.Set("2", 3); }},
        {"rows written since, before, between and after the snapshot's",
         [](safety::Snapshot& s) {
             // The two kinds of key can order these differently: in byte order 101500 falls
             // between 101 and 102 and 99 after 900, while as numbers 101500 comes last and 99
             // before 100.
             for (const char* key : {"-5", "99", "101500", "104", "900"}) s.Table("DocHdSal")->rows.Set(key, 0);
             s.Table("Supplier")->rows.Set("0", 1);
             s.Table("Supplier")->rows.Set("9", 7);
         }},
        {"a row gone and another in its place",
         [](safety::Snapshot& s) {
             s.Table("DocHdSal")->rows.Erase("102");
             // One row out and one in leave the count as it was, so only the keys can tell the
             // difference.
             s.Table("DocHdSal")->rows.Set("1020", 1);
         }},
        {"every row of a table gone", [](safety::Snapshot& s) { s.Table("InvPrC")->rows = safety::RowSet(); }},
    };
    const safety::RunClaim run = NormalTransfer();
    for (const safety::Snapshot& before : {Books(), WholeKeyedBooks()}) {
        const safety::ExpectedState expected = safety::ExpectedAfter(before, run);
        for (const auto& [name, change] : cases) {
            SCOPED_TRACE(name);
            safety::Snapshot found = before;
            // The change comes after this loop, which would otherwise overwrite it. Every table of
            // the snapshot must be in the expected state, since the pointer is not tested.
            for (safety::TableRows& table : found.tables) table.rows = expected.Table(table.table)->rows;
            found.rateRows = expected.rateRows;
            found.postingRows = expected.postingRows;
            change(found);
            const safety::CheckedRun check = safety::CheckAgainstBooksRead(before, run, found);
            // Only the check is passed on, so nothing can be taken from the found books directly.
            const safety::Snapshot worked = BooksFoundBy(check);
            ASSERT_EQ(worked.tables.size(), found.tables.size());
            for (const safety::TableRows& is : found.tables) {
                const safety::TableRows* out = worked.Table(is.table);
                // Stops the test here, before the pointer is used below.
                ASSERT_NE(out, nullptr) << is.table;
                EXPECT_TRUE(out->rows.SameCategories(is.rows)) << is.table;
                // Counted apart from the categories, so a lost or extra row shows as two numbers
                // in the failure.
                EXPECT_EQ(out->rows.size(), is.rows.size()) << is.table;
            }
        }
    }
}

}  // namespace
}  // namespace qor::qorvat::undo
