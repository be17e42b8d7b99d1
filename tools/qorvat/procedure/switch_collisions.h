// What the restore's two moves would run into: in a table whose unique key
// holds the category (InvVat's rates, APMdlAcs's posting models), rows that
// take a category already holding rows of the same key. The server would
// refuse the statement half-way through the unit; read first, the restore
// is refused before its question, with the rows in the way named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/invocation.h"
#include "procedure/category_names.h"

namespace qor::qorvat {

// One row by its category and the rest of its unique key, as shown.
struct KeyedRow {
    int64_t category = 0;
    std::string key;
};

// The rows in the way in one table, named: the first move that collides
// (old-cat's rows, then new-cat's), the category they would take and the
// keys already there; empty when both moves go through.
std::string SwitchCollision(const SwitchInput& in, const std::string& table, const std::string& keyColumns,
                            const std::vector<KeyedRow>& rows, const CategoryNames& names);

}  // namespace qor::qorvat
