// The undo's command line: what it needs before it connects, and the
// journal it reads the run from and appends its own record to.
#include <gtest/gtest.h>

#include "undo/undo_request.h"

namespace qor::qorvat::undo {
namespace {

// Word lists go through the real parser as a C argument array, and the tests look either at the
// request that comes back or at the UsageError thrown. No program name is put in front: the first
// word is already the mode. The array only borrows the characters of the words, which outlive the
// parser's call but not the caller's statement.
UndoRequest Parse(const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return ParseUndoArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(UndoArguments, ARunLine) {
    // The value of --run is joined by an equals sign here and stands as its own word in the lines
    // below; both spellings must parse.
    const UndoRequest r = Parse({"run", "undo", "--before", "s.json", "--run=3", "--config", "c.conf", "--settings",
                                 "/erp/QorERPSwitchTAXCategory.ini"});
    EXPECT_EQ(r.mode, Mode::Run);
    EXPECT_EQ(r.beforePath, "s.json");
    EXPECT_EQ(r.run, 3);
    // Without --journal, the journal lies beside the settings file, with .log in place of .ini;
    // without settings it is a bare file name.
    EXPECT_EQ(UndoJournalPath(r), "/erp/QorERPSwitchTAXCategory.log");
    EXPECT_EQ(UndoJournalPath(Parse({"plan", "undo", "--before", "s", "--run", "1", "--connect", "DSN=erp"})),
              "QorERPSwitchTAXCategory.log");
    EXPECT_EQ(Parse({"plan", "undo", "--before", "s", "--run", "1", "--connect", "x", "--journal", "n.log"}).journalPath,
              "n.log");
    // Help is granted though --before, --run and the database are all absent.
    EXPECT_TRUE(Parse({"plan", "undo", "--help"}).help);
}

TEST(UndoArguments, BadLinesAreRefusedBeforeAnyConnection) {
    // Where a line has several faults, the expected text also fixes which is told first: the
    // --offline line lacks --run too, yet must be refused for --offline.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"run", "undo", "--before", "s.json", "--config", "c"}, "undo needs --run"},
        {{"run", "undo", "--run", "2", "--config", "c"}, "undo needs --before"},
        {{"run", "undo", "--before", "s", "--run", "2"}, "name the database"},
        {{"run", "undo", "--before", "s", "--run", "0", "--config", "c"}, "--run needs a whole number from 1"},
        {{"run", "undo", "--before", "s", "--run", "2x", "--config", "c"}, "--run needs a whole number from 1"},
        {{"run", "undo", "--before", "s", "--run", "2", "--run", "3", "--config", "c"}, "--run is given twice"},
        {{"run", "undo", "--before", "s", "--run", "2", "--config", "c", "--log", "x"}, "--log is not for undo"},
        {{"plan", "undo", "--offline", "--before", "s"}, "--offline has none"},
        {{"run", "undo", "--before", "s", "--run", "2", "--config", "c", "--keys", "1"}, "unknown option --keys"},
        {{"run", "undo", "--before", "s", "--run", "2", "--config", "c", "switch"}, "unexpected word \"switch\""},
        {{"run", "undo", "--before", "s", "--run", "2", "--config", "c", "--journal", "j", "--settings", "i"},
         "not both"},
    };
    for (const auto& [words, why] : cases) {
        try {
            Parse(words);
            ADD_FAILURE() << "accepted: " << why;
        } catch (const UsageError& e) {
            // Only a part of the message is compared, so its other wording may change freely.
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace qor::qorvat::undo
