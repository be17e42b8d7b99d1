// The defaults that a transfer's copies of InvVat and APMdlAcs rows take in
// the columns the run's statement does not name, as the server's catalogue
// gives them when the snapshot is taken: the literal ones to compare, the
// rest named as not covered on the copies.
#pragma once

#include <string>
#include <vector>

#include "safety/snapshot/snapshot.h"
#include "server/server_kind.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// One row a column: its name, its default as the catalogue writes it (NULL
// for none), 1 when it may be NULL, and 1 when the server makes its value
// itself (AUTO_INCREMENT or an identity, a generated or computed column, a
// row version, ON UPDATE). Only the session's own rights on the catalogue.
std::string ColumnDefaultsQuery(ServerKind kind, const std::string& table);
// One row a trigger on insert into the table: the text of its body.
std::string InsertTriggersQuery(ServerKind kind, const std::string& table);

struct CatalogueColumn {
    std::string name;
    Cell definition;
    bool nullable = false;
    bool serverMade = false;
};

// Fills table.copyDefaults with the literal default of each column that a
// copy takes from no source row, and adds the others to table.notCovered,
// each with why. leftOut: the configuration's columns of the table.
void JudgeCopyColumns(TableRows& table, const std::vector<CatalogueColumn>& catalogue,
                      const std::vector<std::string>& insertTriggers, const std::vector<std::string>& leftOut);

// The same from the server's catalogue. Throws when a query fails.
void ReadCopyDefaults(standin::StandinSession& session, ServerKind kind, TableRows& table,
                      const std::vector<std::string>& leftOut);

}  // namespace qor::qorvat::safety
