// Reading a table a range of keys at a time. The MariaDB driver holds a
// statement's whole result in memory until it is read, so a company's
// million rows are asked for in keyed ranges, "where AA > ? order by AA",
// a bounded number at a time, the last key bound as the parameter; a cursor
// would not bound what the driver holds. Inside one transaction every range
// sees the same view of the books, as the whole read did.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "safety/read/server_forms.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// Hands every row to take, in the key's order where read in ranges; told
// how many rows are read so far after each range. Throws HostFailure when a
// read fails, std::runtime_error for a whole key that is NULL.
void ReadKeyed(standin::StandinSession& session, ServerKind kind, const KeyedSelect& select,
               const std::function<void(const std::vector<Value>&)>& take,
               const std::function<void(std::size_t)>& tell = {});

}  // namespace qor::qorvat::safety
