// Carries out one parsed invocation: refuses what the dialogs refuse, plans
// offline or on the database, runs and commits or rolls back, reports and
// logs. Returns the exit code.
#pragma once

#include <ostream>

#include "base/invocation.h"

namespace qor::qorvat {

int Execute(const Invocation& invocation, std::ostream& out, std::ostream& err);

}  // namespace qor::qorvat
