// What the stand-in host says about itself where the real host would ask its
// own configuration: the connection, the user's rights, the database kind,
// the value lists of coded fields and the records selected in a list.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qor::standin {

struct StandinConfig {
    // ODBC connection string, e.g. "DRIVER={MariaDB Unicode};SOCKET=...;DATABASE=qor;UID=root".
    std::string connection;
    // Appended to the connection string as PWD={...} when not empty.
    std::string password;
    int32_t sessionLevel = 503;
    int16_t isAdmin = -1;
    // MariaDB in its Oracle mode runs the Oracle forms.
    int32_t databaseKind = 30;
    // Field name ("TradePerson.TaxCat") -> display texts joined by ','.
    std::map<std::string, std::string> valueLists = DefaultValueLists();
    // The lists that the file itself gives (valuelist.FIELD): the others are
    // the demo's, which stand for lists no host was asked for.
    std::set<std::string> listsGiven;
    // Table -> its columns, joined by ',', that the site's own triggers
    // change whenever a row changes (a time of last change): qorvat's
    // snapshot leaves them out of each row's digest.
    std::map<std::string, std::string> leftOutColumns;
    // The server's name for qorvat's snapshots and records, where the one
    // the server gives of itself changes under the administrator (a
    // container's host name); empty: the server's own.
    std::string serverName;
    // What the selection iterator gives: the keys (or a SELECT) and the count.
    std::string selectedKeys;
    int32_t selectedCount = 0;

    static std::map<std::string, std::string> DefaultValueLists();
    // The connection string with the password added.
    std::string FullConnectionString() const;
};

// Reads "key = value" lines; '#' starts a comment line. Keys: connection,
// password, session_level, is_admin, database_kind, selected_keys,
// selected_count, server_name, "valuelist.<Field.Name>" and "leave_out.<Table>". Unknown keys, a value that
// is not a number where one is needed, and a missing file throw
// std::runtime_error naming the line. Keys not given keep their defaults.
StandinConfig ReadStandinConfig(const std::string& path);
StandinConfig ParseStandinConfig(const std::string& text);

}  // namespace qor::standin
