// The night's order around each run of the walk-through: a qorvat snapshot
// of the company database before the run, and qorvat's check of that run
// after it, its report kept with the screenshots. Without qorvat (the demo
// started by hand) the runs go as they are.
#pragma once

#include <functional>
#include <string>

#include "walkthrough.h"

namespace qor::demo {

// name: what the files are called (night-1-newvat-before.json, night-1-newvat-check.html, ...).
bool GuardedRun(Walkthrough& walk, const std::string& name, const std::function<bool(Walkthrough&)>& run);

}  // namespace qor::demo
