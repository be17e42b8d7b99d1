/*
 * Turns the driver's product name into a server kind and that into a query whose first cell is the
 * name; a product unknown or not given yields an empty query, which is never sent.
 */
#include "server/server_identity.h"

#include <algorithm>
#include <array>

#include "standin/odbc_api.h"
#include "standin/standin_data_set.h"

namespace qor::qorvat {

std::string ServerProduct(const standin::StandinSession& session) {
    std::array<SQLWCHAR, 256> name{};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(session.connection().handle(), SQL_DBMS_NAME, name.data(),
                                   static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR)), &length)))
        return "";
    // The length comes back in bytes, and in full even when the name was cut short: 600 bytes make
    // 300 units, held here to the 255 before the terminator.
    const std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), name.size() - 1);
    return standin::FromSqlWide(name.data(), units);
}

namespace {

std::string FirstText(standin::StandinSession& session, const std::string& query) {
    if (query.empty()) return "";
    const auto rows = session.Query(query);
    if (rows->rows().empty() || rows->rows().front().empty()) return "";
    const Value& name = rows->rows().front().front();
    // A cell that is not text counts as no name, like an answer without rows.
    return name.isText() ? name.asText() : "";
}

}  // namespace

std::string SessionDatabase(standin::StandinSession& session) {
    return FirstText(session, DatabaseNameQuery(ServerKindOf(ServerProduct(session))));
}

std::string SessionServer(standin::StandinSession& session, const std::string& configured) {
    if (!configured.empty()) return configured;
    return FirstText(session, ServerNameQuery(ServerKindOf(ServerProduct(session))));
}

}  // namespace qor::qorvat
