/*
 * Asks the server, in its own dialect, which database the session is in, and turns every kind of
 * missing answer into an empty string.
 */
#include "safety/session_database.h"

#include "safety/server_forms.h"
#include "safety/snapshot_reader.h"
#include "standin/standin_data_set.h"

namespace qor::companion::safety {

std::string SessionDatabase(standin::StandinSession& session) {
    const std::string query = DatabaseNameQuery(ServerKindOf(ServerProduct(session)));
    if (query.empty()) return "";
    const auto rows = session.Query(query);
    // No row or no column counts as no name.
    if (rows->rows().empty() || rows->rows().front().empty()) return "";
    const Value& name = rows->rows().front().front();
    return name.isText() ? name.asText() : "";
}

}  // namespace qor::companion::safety
