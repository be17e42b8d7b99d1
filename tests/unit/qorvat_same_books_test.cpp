// Which books a check or an undo may reach: the server's name for the
// session's database where the snapshot has one, whatever the connection
// string says; the connection string's target only where it has none.
#include <gtest/gtest.h>

#include "base/invocation.h"
#include "safety/check/same_books.h"
#include "safety/commands/safety_arguments.h"
#include "server/server_kind.h"
#include "standin/standin_config.h"

namespace qor::qorvat::safety {
namespace {

// Sets a snapshot's recorded names beside those of a session and expects either no refusal or one
// that says what differs. OtherTarget, OtherDatabase and OtherServer each return an optional text,
// empty when the work may go on. Server names that differ can still be accepted through pairs,
// which AddSameServer collects and OneServer and OtherServer consult. The last test holds the
// queries by which a server gives the name that is compared.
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
    // The snapshot's database picks the rule. With "erp" recorded, the data source "mysql" does
    // not matter and only the session's database is compared; with none recorded, the target is
    // compared and the session's "other" passes. An empty session database is refused once the
    // snapshot has a name, but a snapshot with neither name refuses nothing.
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
        // Asked only when the target gave no refusal, so the expected text shows which of the two
        // rules spoke.
        if (!refusal) refusal = OtherDatabase(before, c.sessionDatabase, "this check would read");
        // The fallback text turns a missing refusal into a plain mismatch instead of a read of an
        // empty optional.
        if (c.refusal) EXPECT_EQ(refusal.value_or("(gone on)"), c.refusal);
        else EXPECT_FALSE(refusal) << *refusal;
    }
}

// A dump of the company's database into a second server keeps the
// database's name: the server's own name tells the two apart, and a pair
// the administrator names is one server renamed.
TEST(SameBooks, TheServerAsItNamesItselfIsPartOfTheBooksName) {
    // The copy shares the host and differs in port and data directory, while the renamed server
    // differs in the host alone: a difference in any part of the name makes another server until a
    // pair says otherwise.
    const std::string company = "host erp, port 3306, data directory /var/lib/mysql/";
    const std::string copy = "host erp, port 3307, data directory /srv/copy/";
    const std::string renamed = "host erp-2, port 3306, data directory /var/lib/mysql/";
    struct Case {
        const char* name;
        std::string snapshotServer;
        std::string sessionServer;
        SameServers accepted;
        bool refused;
    };
    // A pair counts in either order, but only for the two names it holds: company=renamed does not
    // let the copy through. An empty name on the snapshot's side passes, while an empty one on the
    // session's side is refused.
    const Case cases[] = {
        {"the same server", company, company, {}, false},
        {"a copy on a second server", company, copy, {}, true},
        {"renamed, the pair named", company, renamed, {company + "=" + renamed}, false},
        {"renamed, the pair named the other way round", company, renamed, {renamed + "=" + company}, false},
        {"a pair that names a third server", company, copy, {company + "=" + renamed}, true},
        {"a format-3 snapshot names none: the database decides", "", copy, {}, false},
        {"a server that gives no name of itself", company, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot before;
        // The database is the same in every case, so the server's name alone decides.
        before.database = "erp";
        before.server = c.snapshotServer;
        const std::optional<std::string> refusal = OtherServer(before, c.sessionServer, c.accepted, "this undo would change");
        EXPECT_EQ(refusal.has_value(), c.refused) << refusal.value_or("");
        // A session without a name has no second server to quote and no pair to offer, so the
        // wording below is checked only for the refusals that name both.
        if (!refusal || c.sessionServer.empty()) continue;
        // Both named, and the way to say they are one.
        EXPECT_NE(refusal->find("taken on the server \"" + company + "\""), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find("this undo would change the server \"" + c.sessionServer + "\""), std::string::npos);
        // The refusal spells out the option ready to use, the snapshot's server first and the
        // session's second.
        EXPECT_NE(refusal->find("--same-server \"" + company + "=" + c.sessionServer + "\""), std::string::npos);
    }
}

TEST(SameBooks, TheSameServerOptionTakesAWholePair) {
    SameServers pairs;
    // A data directory may hold "=": the pair is kept as given.
    AddSameServer("host a, data directory /x=y/=host b", pairs);
    // The first "=" lies inside the data directory, so a split there would give "host a, data
    // directory /x" and miss the pair.
    EXPECT_TRUE(OneServer("host a, data directory /x=y/", "host b", pairs));
    // Without a pair, names that differ are two servers, even where their texts joined by "="
    // would read the same as the pair above.
    EXPECT_FALSE(OneServer("host a, data directory /x", "y/=host b", SameServers{}));
    // Both sides of the "=" must hold something: an empty text, a lone name and a pair with either
    // half empty are each a usage error.
    for (const char* wrong : {"", "old", "=new", "old="}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(AddSameServer(wrong, pairs), UsageError);
    }
}

TEST(SameBooks, EachServerNamesItselfWithNoRightBeyondTheSessions) {
    // This query builds the "host ..., port ..., data directory ..." form that the cases above
    // compare.
    EXPECT_EQ(ServerNameQuery(ServerKind::MariaDB),
              "select concat('host ', @@hostname, ', port ', @@port, ', data directory ', @@datadir)");
    // In SQL Server a NULL joined with + makes the whole text NULL, so isnull keeps the broker's
    // identifier in the name when @@SERVERNAME is NULL.
    EXPECT_EQ(ServerNameQuery(ServerKind::SqlServer),
              "select 'server ' + isnull(convert(nvarchar(128), @@SERVERNAME), '') + ', service broker ' + "
              "convert(nvarchar(36), service_broker_guid) from sys.databases where database_id = db_id()");
    EXPECT_EQ(ServerNameQuery(ServerKind::Oracle),
              "select 'database ' || sys_context('USERENV', 'DB_UNIQUE_NAME') || ', domain ' || "
              "sys_context('USERENV', 'DB_DOMAIN') from dual");
    // A kind of server with no known query gets an empty text, not an error.
    EXPECT_EQ(ServerNameQuery(ServerKind::Other), "");
    EXPECT_EQ(standin::ParseStandinConfig("server_name = books of the company\n").serverName, "books of the company");
}

}  // namespace
}  // namespace qor::qorvat::safety
