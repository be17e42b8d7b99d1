// The rates of InvVat as the server's decimal text, and the scale of their
// column as the driver describes it: a rate read as a binary number and
// printed back is not the server's value at a site with more decimals.
#pragma once

#include <optional>
#include <string>

#include "safety/snapshot/row_keys.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// Replaces the VATVal cell of each row read (by key) with the server's
// text of it, in the transaction the session is in. Returns the column's
// scale; none when it is no exact decimal (a float column has none).
// Throws std::runtime_error when the read fails.
std::optional<int> ReadRateTexts(standin::StandinSession& session, const std::string& keyColumn,
                                 KeyMap<FullRow>& rateRows);

}  // namespace qor::qorvat::safety
