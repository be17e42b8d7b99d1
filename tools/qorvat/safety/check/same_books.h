// Whether the books a check or an undo reaches are the ones the snapshot
// was taken of. The server as it names itself, and its name for the
// session's database, decide: a dump of the company's database into a
// second server keeps the database's name. a
// connection string may name one database and change to another after
// connecting (MariaDB's INITSTMT=use ...), or name the same one in another
// spelling. Only a snapshot that names no such database is set against
// the connection string's target, as nothing better is known of it.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "safety/snapshot/snapshot.h"

namespace qor::qorvat::safety {

// Before connecting: why a snapshot that names no server's database cannot
// be of the connection string's target (dataSource, as DataSourceOf gives
// it); nothing when it may be, or when the server's name will decide.
// reach says what the command would do there: "this check would read".
std::optional<std::string> OtherTarget(const Snapshot& before, const std::string& dataSource, const std::string& reach);

// Once connected: why the database the server names for the session
// (empty: it names none) is not the snapshot's; nothing when it is, or
// when the snapshot names none.
std::optional<std::string> OtherDatabase(const Snapshot& before, const std::string& sessionDatabase,
                                         const std::string& reach);

// The pairs of server names that the administrator accepts as one server
// renamed (--same-server OLD=NEW), each as it was given.
using SameServers = std::set<std::string>;

// Whether two server names, each as qorvat recorded it, name one server:
// the same text, or a pair the administrator named, in either order.
bool OneServer(const std::string& a, const std::string& b, const SameServers& accepted);

// Once connected: why the server the session reaches (sessionServer, as
// SessionServer gives it) is not the snapshot's; nothing when it is, or
// when the snapshot names no server (a format-3 file), whose database
// alone then decides.
std::optional<std::string> OtherServer(const Snapshot& before, const std::string& sessionServer,
                                       const SameServers& accepted, const std::string& reach);

}  // namespace qor::qorvat::safety
