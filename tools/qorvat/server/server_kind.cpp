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

}  // namespace qor::qorvat
