/*
 * Sets what a snapshot says of its origin against what a command reaches. Each of the three checks
 * returns none when nothing speaks against the match, and otherwise a sentence built around the
 * caller's reach phrase. OtherTarget stands aside when the snapshot names a database, which
 * OtherDatabase then judges, and OtherServer leaves the comparison of names to OneServer.
 */
#include "safety/check/same_books.h"

namespace qor::qorvat::safety {

std::optional<std::string> OtherTarget(const Snapshot& before, const std::string& dataSource, const std::string& reach) {
    // An empty text on either side is no proof of a mismatch, so it gives none.
    if (!before.database.empty() || before.target.empty() || dataSource.empty() || before.target == dataSource)
        return std::nullopt;
    return "the snapshot was taken of " + before.target + ", and " + reach + " " + dataSource;
}

std::optional<std::string> OtherDatabase(const Snapshot& before, const std::string& sessionDatabase,
                                         const std::string& reach) {
    if (before.database.empty() || before.database == sessionDatabase) return std::nullopt;
    // A server that names no database for the session cannot show that it
    // works in the snapshot's.
    return "the snapshot was taken of the database " + before.database + ", and " + reach + " " +
           (sessionDatabase.empty() ? std::string("a session whose server names no database")
                                    : "the database " + sessionDatabase);
}

bool OneServer(const std::string& a, const std::string& b, const SameServers& accepted) {
    // Accepted pairs do not chain: A=B and B=C do not make A and C one server.
    return a == b || accepted.count(a + "=" + b) || accepted.count(b + "=" + a);
}

std::optional<std::string> OtherServer(const Snapshot& before, const std::string& sessionServer,
                                       const SameServers& accepted, const std::string& reach) {
    if (before.server.empty() || OneServer(before.server, sessionServer, accepted)) return std::nullopt;
    // A server that names itself not cannot show that it is the snapshot's.
    if (sessionServer.empty())
        return "the snapshot was taken on the server \"" + before.server + "\", and " + reach +
               " a server that gives no name of itself";
    // The pair the message suggests is in the form that OneServer looks up.
    return "the snapshot was taken on the server \"" + before.server + "\", and " + reach + " the server \"" +
           sessionServer + "\": a copy of the database on another server is not the company's books. If the two are "
           "one server whose name changed, give --same-server \"" + before.server + "=" + sessionServer +
           "\", or name it in the configuration (server_name = ...)";
}

}  // namespace qor::qorvat::safety
