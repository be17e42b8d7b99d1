// A rate update that touched no row reads like a failure. On MariaDB a row
// whose rate is already the new one counts as untouched, so the row is read
// and the report says which it was: the rate was already so, or there is no
// such rate row.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "procedure/statement_log.h"
#include "standin/standin_session.h"

namespace qor::qorvat {

struct RateRow {
    int taxCategory = 0;
    int vatCategory = 0;
};

// The rate row an update of the transfer names; none for any other statement.
std::optional<RateRow> RateRowOf(const std::string& sql);

// The note for each statement (by its index) that updated a rate and touched
// no row, read from the rows as they are now. A read that fails gives no note.
std::map<std::size_t, std::string> NotesOnUntouchedRates(const std::vector<StatementEntry>& statements,
                                                        standin::StandinSession& session);

}  // namespace qor::qorvat
