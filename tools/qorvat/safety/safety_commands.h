// qorvat snapshot and qorvat check from their command lines to their exit
// codes. Neither writes to the database or to the journal.
#pragma once

#include <ostream>

#include "safety/safety_arguments.h"

namespace qor::companion::safety {

inline constexpr int kExitHolds = 0;
inline constexpr int kExitDiffers = 1;

int RunSnapshotCommand(const SnapshotRequest& request, std::ostream& out, std::ostream& err);
int RunCheckCommand(const CheckRequest& request, std::ostream& out, std::ostream& err);

}  // namespace qor::companion::safety
