// The items a check's report lists, by the code and name the books give
// them when the report is written: the snapshot keeps neither, and an
// accountant knows an item by its code, not by its key.
#pragma once

#include <string>

#include "safety/check/checked_run.h"
#include "safety/read/item_name.h"
#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {

// The items of an item change, for the accountant to see: those its
// statement chose, or those its key list named with the members of the
// groups among them that the run moves. Empty for any other run.
KeySet ItemsOfTheRun(const Snapshot& before, const CheckedRun& check);

// Every item that the report names by its key: the run's, and the items'
// rows that differ or were written since.
KeySet ItemsTheReportLists(const Snapshot& before, const CheckedRun& check);

// "12 ΓΑΛ-002 Γιαούρτι στραγγιστό 1 κιλό"; the key alone for an item the
// books no longer hold or whose names were not read. Unescaped.
std::string ItemLabel(const ItemNames& names, const Key& key);

}  // namespace qor::qorvat::safety
