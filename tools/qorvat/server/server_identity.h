// Which server a session talks to and which of its databases it works in,
// as the server itself says: what the safety net's statements are written
// for, and what the journal's records of qorvat compare, since a connection
// string may name one database and change to another after connecting
// (MariaDB's INITSTMT=use ...), and two strings written differently may name one.
#pragma once

#include <string>

#include "server/server_kind.h"
#include "standin/standin_session.h"

namespace qor::qorvat {

// The product name the driver gives for the connection's server.
std::string ServerProduct(const standin::StandinSession& session);

// MariaDB's database(), SQL Server's db_name(), Oracle's database and
// schema; empty where the server has no such question or gives no name.
// Throws HostFailure when the query fails.
std::string SessionDatabase(standin::StandinSession& session);

// The server's name for the books: the configuration's (server_name), where
// the administrator gave one, else the server's own (ServerNameQuery); empty
// where the server gives none. Throws HostFailure when the query fails.
std::string SessionServer(standin::StandinSession& session, const std::string& configured);

}  // namespace qor::qorvat
