#include "server/server_kind.h"

#include <cctype>

namespace qor::qorvat {
namespace {

bool Contains(std::string text, const std::string& word) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

}  // namespace

ServerKind ServerKindOf(const std::string& productName) {
    if (Contains(productName, "mariadb") || Contains(productName, "mysql")) return ServerKind::MariaDB;
    if (Contains(productName, "sql server")) return ServerKind::SqlServer;
    if (Contains(productName, "oracle")) return ServerKind::Oracle;
    return ServerKind::Other;
}

std::string DatabaseNameQuery(ServerKind kind) {
    switch (kind) {
        case ServerKind::MariaDB: return "select database()";
        case ServerKind::SqlServer: return "select db_name()";
        // The host's tables live in a schema of the database.
        case ServerKind::Oracle:
            return "select sys_context('USERENV', 'DB_NAME') || '.' || sys_context('USERENV', 'CURRENT_SCHEMA') from dual";
        case ServerKind::Other: return "";
    }
    return "";
}

std::string ServerNameQuery(ServerKind kind) {
    switch (kind) {
        // MariaDB 10.11 has no server UUID: its host, port and data
        // directory tell one server from another on the same machine.
        case ServerKind::MariaDB:
            return "select concat('host ', @@hostname, ', port ', @@port, ', data directory ', @@datadir)";
        // The service broker's GUID is the database's own and a restored
        // copy gets a new one unless told otherwise; @@SERVERNAME may be NULL.
        case ServerKind::SqlServer:
            return "select 'server ' + isnull(convert(nvarchar(128), @@SERVERNAME), '') + ', service broker ' + "
                   "convert(nvarchar(36), service_broker_guid) from sys.databases where database_id = db_id()";
        // USERENV needs no right on the v$ views.
        case ServerKind::Oracle:
            return "select 'database ' || sys_context('USERENV', 'DB_UNIQUE_NAME') || ', domain ' || "
                   "sys_context('USERENV', 'DB_DOMAIN') from dual";
        case ServerKind::Other: return "";
    }
    return "";
}

}  // namespace qor::qorvat
