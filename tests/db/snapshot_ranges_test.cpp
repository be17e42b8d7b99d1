// The books read a range of keys at a time: whatever the ranges' size, the
// snapshot is the one a single read of each table gives, with no row lost or
// read twice at a range's edge, past a gap or at a negative key.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "safety/read/snapshot_reader.h"
#include "safety/snapshot/snapshot.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using SnapshotRanges = FreshDatabase;

// The snapshot as its file has it, but for the server's clock.
std::string Unstamped(qorvat::safety::Snapshot snapshot) {
    snapshot.serverTime.clear();
    return qorvat::safety::SnapshotToJson(snapshot);
}

TEST_F(SnapshotRanges, AnySizeOfRangeReadsTheRowsOfOneWholeRead) {
    // A negative key and a gap near the top, whatever the documents say of their customers.
    RunClient(kDatabase, "set foreign_key_checks = 0; update Client set AA = -5 where AA = 3; "
                         "update Client set AA = 2000000000 where AA = 2");
    for (const bool textKeys : {false, true}) {
        SCOPED_TRACE(textKeys ? "customers by their code" : "every table by AA");
        qorvat::safety::SnapshotOptions options;
        if (textKeys) options.keyColumns = {{"Client", "Code"}};
        options.rowsPerRange = 1000000;
        const qorvat::safety::Snapshot whole = qorvat::safety::ReadSnapshot(*session, options);
        EXPECT_TRUE(whole.Table("DocHdSal")->rows.WholeKeys());
        EXPECT_EQ(whole.Table("Client")->rows.WholeKeys(), !textKeys);
        EXPECT_EQ(whole.Table("Client")->rows.Has("-5"), !textKeys);
        for (const std::size_t rows : {1, 2, 3, 7}) {
            SCOPED_TRACE(rows);
            options.rowsPerRange = rows;
            std::map<std::string, std::size_t> told;
            options.progress = [&](const std::string& table, std::size_t, std::size_t, std::size_t read) {
                told[table] = read;
            };
            const qorvat::safety::Snapshot ranged = qorvat::safety::ReadSnapshot(*session, options);
            EXPECT_EQ(Unstamped(ranged), Unstamped(whole));
            // Told after each range, up to the table's last row.
            EXPECT_EQ(told["DocHdSal"], whole.Table("DocHdSal")->rows.size());
            EXPECT_EQ(told["material"], whole.Table("material")->rows.size());
        }
    }
}

// A key column whose values repeat names no row: refused however the
// repeated values fall, within one range or across the edge of two.
TEST_F(SnapshotRanges, AKeyWhoseValuesRepeatIsRefusedAtARangesEdgeToo) {
    for (const std::size_t rows : {1, 2, 1000000}) {
        SCOPED_TRACE(rows);
        qorvat::safety::SnapshotOptions options;
        options.keyColumns = {{"Client", "TaxCat"}};
        options.rowsPerRange = rows;
        try {
            qorvat::safety::ReadSnapshot(*session, options);
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& why) {
            EXPECT_NE(std::string(why.what()).find("TaxCat of Client holds"), std::string::npos) << why.what();
        }
    }
}

}  // namespace
}  // namespace qor::dbtest
