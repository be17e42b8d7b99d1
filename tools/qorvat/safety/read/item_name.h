// An item by the code and name the books give it, as read when a report is
// written: the snapshot keeps neither.
#pragma once

#include <string>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

struct ItemName {
    std::string code;
    std::string name;
};

struct ItemNames {
    // By key; a key listed and not here is an item no longer in the books.
    KeyMap<ItemName> found;
    // Why they were not read (no key column fit for a statement, a failed
    // read); empty when they were, or when there was nothing to read.
    std::string notRead;
};

}  // namespace qor::qorvat::safety
