// Which server the safety net's statements are written for, from the
// product name the driver gives, and how each names the database a session
// works in.
#pragma once

#include <string>

namespace qor::qorvat {

enum class ServerKind { MariaDB, SqlServer, Oracle, Other };

// From the product name the ODBC driver gives (SQL_DBMS_NAME).
ServerKind ServerKindOf(const std::string& productName);

// One row, one column: the database the session works in, as the server
// names it; a connection string that changes it after connecting cannot hide it.
std::string DatabaseNameQuery(ServerKind kind);

// One row, one column: the server as it names itself, what tells a
// company's server from a second one holding a copy of its database under
// the same name. Read with no right beyond the session's own; empty where
// qorvat knows no such name.
std::string ServerNameQuery(ServerKind kind);

}  // namespace qor::qorvat
