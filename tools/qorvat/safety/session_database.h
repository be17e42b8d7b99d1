// The database a session works in, as the server names it: what the
// journal's records of qorvat compare, since a connection string may name
// one database and change to another after connecting (MariaDB's
// INITSTMT=use ...), and two strings written differently may name one.
#pragma once

#include <string>

#include "standin/standin_session.h"

namespace qor::companion::safety {

// MariaDB's database(), SQL Server's db_name(), Oracle's database and
// schema; empty where the server has no such question or gives no name.
// Throws HostFailure when the query fails.
std::string SessionDatabase(standin::StandinSession& session);

}  // namespace qor::companion::safety
