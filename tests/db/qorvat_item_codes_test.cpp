// The item change with the items named by their codes, as the host's users
// know them: read to the keys from the items before anything runs, refused
// when a code names no item or two; and the preview names every item it
// reaches by code and name, saying which stay where they are.
#include <gtest/gtest.h>

#include <filesystem>

#include "qorvat_process_support.h"
#include "standin/standin_config.h"
#include "support/temp_folder.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

class QorvatItemCodes : public FreshDatabase {
protected:
    std::string Connection() const { return ConfigFor(kDatabase).connection; }
    std::vector<std::string> Plan(const std::string& option, const std::string& value, const std::string& category) const {
        return {"plan", "items", "--connect", Connection(), option, value, "--new-category", category};
    }
    qor::testing::TempFolder folder;
};

TEST_F(QorvatItemCodes, AreReadToTheKeysTheStatementsTake) {
    // A code that is also another item's key: the code names its own item.
    RunClient(kDatabase, "insert into material (aa, code, name, vatctgr, grguideaa, GrGuide) values "
                         "(500, '11', 'Κωδικός σαν κλειδί', 1, NULL, 0)");
    const struct {
        std::string codes, keys;
    } cases[] = {
        {"ΓΑΛ-001, ΓΑΛ-002", "11,12"},
        {"ΕΙΔ-102,ΕΙΔ-101", "102,101"},
        {"11", "500"},
    };
    for (const auto& c : cases) {
        const ProcessResult byCodes = RunQorvat(Plan("--item-codes", c.codes, "2"));
        ASSERT_EQ(byCodes.exitCode, 0) << c.codes << "\n" << byCodes.out << byCodes.err;
        const ProcessResult byKeys = RunQorvat(Plan("--keys", c.keys, "2"));
        ASSERT_EQ(byKeys.exitCode, 0) << c.keys << "\n" << byKeys.out << byKeys.err;
        EXPECT_EQ(ReportedStatements(byCodes.out), ReportedStatements(byKeys.out)) << c.codes << "\n" << byCodes.out;
        EXPECT_NE(byCodes.out.find("(keys \"" + c.keys + "\")"), std::string::npos) << byCodes.out;
    }
}

TEST_F(QorvatItemCodes, ACodeOfNoItemOrOfTwoIsRefusedAndNamed) {
    RunClient(kDatabase, "insert into material (aa, code, name, vatctgr, grguideaa, GrGuide) values "
                         "(501, 'ΔΙΠ-1', 'Πρώτο', 1, NULL, 0), (502, 'ΔΙΠ-1', 'Δεύτερο', 1, NULL, 0)");
    const auto before = DumpHostTables(*session);
    const std::string journal = (folder.path() / "night.log").string();
    const struct {
        std::vector<std::string> line;
        int exitCode;
        std::string said;
    } cases[] = {
        {Plan("--item-codes", "ΓΑΛ-001,ΧΧΧ-9", "2"), 3, "no item has the code \"ΧΧΧ-9\" of --item-codes: nothing was changed"},
        {Plan("--item-codes", "ΔΙΠ-1", "2"), 3, "more than one item has the code \"ΔΙΠ-1\" (keys 501, 502) of --item-codes"},
        {{"run", "items", "--connect", Connection(), "--item-codes", "ΓΑΛ-001,ΔΙΠ-1", "--new-category", "2", "--journal",
          journal},
         3, "more than one item has the code \"ΔΙΠ-1\""},
        {Plan("--item-codes", "ΓΑΛ-001,,ΓΑΛ-002", "2"), 2, "--item-codes takes item codes separated by commas, none empty"},
        {{"plan", "items", "--connect", Connection(), "--keys", "11", "--item-codes", "ΓΑΛ-001", "--new-category", "2"},
         2, "give the items once, with --keys, with --item-codes or with --select"},
        {{"plan", "items", "--offline", "--item-codes", "ΓΑΛ-001", "--current-category", "1", "--new-category", "2"},
         2, "--item-codes is read from the items of a database"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunQorvat(c.line);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.said << "\n" << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(c.said), std::string::npos) << result.out << result.err;
        EXPECT_EQ(ReportedStatements(result.out).size(), 0u) << result.out;
    }
    EXPECT_EQ(DumpHostTables(*Connect()), before);
    // The refused run is recorded with the codes it was given.
    const std::vector<JsonValue> records = JournalRecords(journal);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["outcome"].text(), "refused");
}

// The group ΟΜ-ΓΑΛ holds two items of its category 1 and one, ΓΑΛ-003, of 2:
// the statement moves the group and the two; the third stays, already in the
// new category or in another than the chosen items'.
TEST_F(QorvatItemCodes, ThePreviewNamesEachItemAndWhichStay) {
    // One more of the group, in a category of two digits, that stays: after 2, by number.
    RunClient(kDatabase, "insert into material (aa, code, name, vatctgr, grguideaa, GrGuide) values "
                         "(503, 'ΓΑΛ-010', 'Κεφαλοτύρι', 10, 1, 0)");
    const struct {
        std::string category;
        std::vector<std::string> lines;  // in this order
        std::string absent;
    } cases[] = {
        {"2",
         {"  from 1 ", " (3 items):\n", "    ΓΑΛ-001 Γάλα φρέσκο πλήρες 1 λίτρο (key 11)\n",
          "  already in 2 ", ", left as they are (1 item):\n", "    ΓΑΛ-003 Φέτα ΠΟΠ βαρέλι (key 13)\n"},
         "from 2 "},
        {"3",
         {"  from 1 ", " to 3 ", " (3 items):\n", "    ΟΜ-ΓΑΛ Ομάδα γαλακτοκομικών (key 1)\n",
          "  in 2 ", ", not the category of the items chosen: left as they are (1 item):\n",
          "    ΓΑΛ-003 Φέτα ΠΟΠ βαρέλι (key 13)\n", "  in 10, not the category of the items chosen", "    ΓΑΛ-010 Κεφαλοτύρι (key 503)\n"},
         "from 2 "},
    };
    for (const auto& c : cases) {
        const ProcessResult plan = RunQorvat(Plan("--item-codes", "ΟΜ-ΓΑΛ", c.category));
        ASSERT_EQ(plan.exitCode, 0) << plan.out << plan.err;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            const std::size_t found = plan.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "\"" << line << "\" after " << at << "\n" << plan.out;
            if (found != std::string::npos) at = found + line.size();
        }
        EXPECT_EQ(plan.out.find(c.absent), std::string::npos) << plan.out;
    }
}

}  // namespace
}  // namespace qor::dbtest
