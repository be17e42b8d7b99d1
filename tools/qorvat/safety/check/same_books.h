// Whether the books a check or an undo reaches are the ones the snapshot
// was taken of. The server's name for the session's database decides: a
// connection string may name one database and change to another after
// connecting (MariaDB's INITSTMT=use ...), or name the same one in another
// spelling. Only a snapshot that names no such database is set against
// the connection string's target, as nothing better is known of it.
#pragma once

#include <optional>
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

}  // namespace qor::qorvat::safety
