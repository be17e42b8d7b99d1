/*
 * Tells whether every difference kept for a table arose after the snapshot; no differences also
 * gives true.
 */
#include "safety/check/table_comparison.h"

#include <algorithm>

namespace qor::qorvat::safety {

bool TableComparison::RunsEffectsHold() const {
    return std::all_of(differences.begin(), differences.end(),
                       [](const RowDifference& d) { return d.bearing == Bearing::ChangedSince; });
}

}  // namespace qor::qorvat::safety
