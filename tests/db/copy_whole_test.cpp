// The transfer's copies of the rates and posting models, compared whole: a
// site's own columns on InvVat and APMdlAcs must hold, on each copy, the
// literal default the server gave them when the run inserted it; a copy
// changed since is named by its key, and the undo refuses to delete it.
#include <gtest/gtest.h>

#include <filesystem>

#include "json/json_value.h"
#include "qorvat_process_support.h"
#include "safety_net_rig.h"
#include "table_rows.h"
#include "throwaway_server.h"

namespace qor::dbtest {
namespace {

using qorvat::ParseJson;

const std::vector<std::string> kTransfer{"run",           "transfer", "--normal-rates", "25,14,7", "--normal-to", "10",
                                         "--reduced-rates", "18,10,5", "--reduced-to",  "11"};

class CopiesWhole : public FreshDatabase, public SafetyNetRig {
protected:
    CopiesWhole() : SafetyNetRig(kDatabase, {"night.json", "night.log", std::nullopt}) {}

    // A night of its own: the books afresh with the site's columns, the
    // snapshot, the transfer.
    void Night(const std::string& siteColumns) {
        ASSERT_NO_FATAL_FAILURE(LoadFreshDatabase(kDatabase));
        std::filesystem::remove(JournalPath());
        RunClient(kDatabase, siteColumns);
        ASSERT_NO_FATAL_FAILURE(TakeSnapshot());
        ASSERT_TRUE(ExitedWith(RunQorvat(RunWords(kTransfer)), 0));
    }

    ProcessResult Check() { return RunQorvat(CheckWords({"--json"})); }

    // The columns not covered on the copies, as the check's report names them.
    static std::vector<std::string> NotCovered(const ProcessResult& check, const std::string& table) {
        std::vector<std::string> names;
        const qorvat::JsonValue report = ParseJson(check.out);
        for (const auto& t : report["tables"].array())
            if (t["table"].text() == table)
                for (const auto& n : t["notCovered"].array()) names.push_back(n.text());
        return names;
    }
};

// A copy the run added, then changed by hand in a column the run's
// statement never names: the check sees it, and the undo keeps it.
TEST_F(CopiesWhole, ACopyChangedSinceTheRunIsNamedAndNotDeleted) {
    const struct {
        const char* name;
        const char* siteColumns;
        const char* table;
        const char* keyOfACopy;
        const char* change;
        const char* column;
    } cases[] = {
        {"a note, NULL by default", "alter table APMdlAcs add column Note varchar(50)", "APMdlAcs",
         "select min(AA) from APMdlAcs where TaxCategory = 10", "update APMdlAcs set Note = 'γραμμένο με το χέρι' where AA = ",
         "Note"},
        {"a text with a default of its own", "alter table InvVat add column Memo varchar(20) not null default 'κανένα'",
         "InvVat", "select min(AA) from InvVat where TaxCat = 11", "update InvVat set Memo = 'άλλο' where AA = ", "Memo"},
        {"a wide decimal, in its last digit", "alter table APMdlAcs add column Amount decimal(20,4) not null default 0",
         "APMdlAcs", "select max(AA) from APMdlAcs where TaxCategory = 11",
         "update APMdlAcs set Amount = 0.0001 where AA = ", "Amount"},
        {"a float", "alter table InvVat add column Weight double default 1.5", "InvVat",
         "select max(AA) from InvVat where TaxCat = 10", "update InvVat set Weight = 1.5000001 where AA = ", "Weight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Night(c.siteColumns));
        const std::string copy = Column(*Connect(), c.keyOfACopy).at(0);
        RunClient(kDatabase, c.change + copy);

        const ProcessResult check = Check();
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        bool named = false;
        const qorvat::JsonValue report = ParseJson(check.out);
        for (const auto& t : report["tables"].array())
            for (const auto& d : t["differences"].array())
                named = named || (t["table"].text() == c.table && d["key"].isText() && d["key"].text() == copy &&
                                  d["detail"].text().find(c.column) != std::string::npos);
        EXPECT_TRUE(named) << check.out;

        const ProcessResult undo = RunQorvat(UndoWords("run", 1));
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE((undo.out + undo.err).find(std::string(c.table) + ", category"), std::string::npos) << undo.out;
        EXPECT_NE((undo.out + undo.err).find("keys " + copy), std::string::npos) << undo.out;
        EXPECT_EQ(Column(*Connect(), std::string("select count(*) from ") + c.table + " where AA = " + copy),
                  std::vector<std::string>{"1"});
    }
}

// A real site's audit columns: a default that is the time of the insert, a
// column a trigger sets, one the configuration leaves out. None can be set
// beside a value the check knows, so each is named as not covered on the
// copies, and the literal ones still hold. The first two were not chosen by
// anybody: the check holds on the columns it covered and says so (11); the
// one left out by choice is named and never makes that verdict alone.
TEST_F(CopiesWhole, ColumnsWithNoLiteralDefaultAreNamedAndTheRestHold) {
    config = folder.Write("site.conf", "connection = " + ConfigFor(kDatabase).connection +
                                           "\nleave_out.APMdlAcs = ChangedBy\n")
                 .string();
    ASSERT_NO_FATAL_FAILURE(Night(
        "alter table APMdlAcs add column Stamp timestamp(6) not null default current_timestamp(6), "
        "add column Origin varchar(10) default 'χέρι', add column ChangedBy varchar(20) default 'admin', "
        "add column Flag smallint not null default -1, add column Code char(4) default 'AB', add column Note text; "
        "set sql_mode = 'STRICT_TRANS_TABLES'; "
        "create trigger APMdlAcs_origin before insert on APMdlAcs for each row set new.Origin = 'run'"));
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 11) << check.out << check.err;
    EXPECT_EQ(ParseJson(check.out)["verdict"].text(), "holdsOnCoveredColumns") << check.out;
    const std::vector<std::string> notCovered = NotCovered(check, "APMdlAcs");
    for (const char* expected : {"Stamp (not covered on the copies: its default is an expression",
                                 "Origin (not covered on the copies: a trigger on insert may set it)",
                                 "ChangedBy (not covered on the copies: left out by the configuration)"}) {
        const bool listed = std::any_of(notCovered.begin(), notCovered.end(),
                                        [&](const std::string& n) { return n.rfind(expected, 0) == 0; });
        EXPECT_TRUE(listed) << expected << " in " << check.out;
    }
    for (const char* covered : {"Flag", "Code", "Note"}) {
        const bool listed = std::any_of(notCovered.begin(), notCovered.end(),
                                        [&](const std::string& n) { return n.rfind(std::string(covered) + " ", 0) == 0; });
        EXPECT_FALSE(listed) << covered;
    }
    const ProcessResult undo = RunQorvat(UndoWords("run", 1));
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
}

TEST_F(CopiesWhole, AColumnLeftOutByChoiceIsNamedAndTheBooksHold) {
    config = folder.Write("site.conf", "connection = " + ConfigFor(kDatabase).connection +
                                           "\nleave_out.APMdlAcs = ChangedBy\n")
                 .string();
    ASSERT_NO_FATAL_FAILURE(Night("alter table APMdlAcs add column ChangedBy varchar(20) default 'admin', "
                                  "add column Flag smallint not null default -1"));
    const ProcessResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(NotCovered(check, "APMdlAcs"),
              std::vector<std::string>{"ChangedBy (not covered on the copies: left out by the configuration)"})
        << check.out;
}

}  // namespace
}  // namespace qor::dbtest
