// The code and name of the items a report lists, read from the books when
// the report is written.
#pragma once

#include <cstddef>
#include <string>

#include "safety/read/item_name.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

// At most this many keys go into one statement, each bound as a parameter,
// so that the reads are a few statements however many items are listed.
inline constexpr std::size_t kItemKeysPerRead = 500;

// The items of keys by keyColumn, from the columns code and name of the
// item table. A read that cannot be made says why in notRead and leaves
// the items to their keys: the names help the reader and decide nothing.
ItemNames ReadItemNames(standin::StandinSession& session, const std::string& keyColumn, const KeySet& keys,
                        std::size_t keysPerRead = kItemKeysPerRead);

}  // namespace qor::qorvat::safety
