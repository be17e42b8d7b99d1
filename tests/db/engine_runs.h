// The engine's two procedures run the way the dialogs run them: one unit of
// work opened through the host model, committed on status 0, rolled back
// otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/category_switch.h"
#include "standin/standin_session.h"

namespace qor::dbtest {

struct RunOutcome {
    int32_t status = 0;
    std::string szErrorString;
};

struct Regime {
    int16_t oldCat;
    int16_t toOldCat;
    std::array<double, 3> newRates;  // high, low, super-reduced; 0 = no new rate
};

// The typical new-rate run and its documents: normal 0 -> 10, reduced 1 -> 11.
inline constexpr Regime kNormal{0, 10, {25.0, 14.0, 0.0}};
inline constexpr Regime kReduced{1, 11, {18.0, 0.0, 5.0}};

RunOutcome RunSwitch(standin::StandinSession& session, engine::SwitchCodes codes);
// Every regime in one unit, in order, stopping at the first failure.
RunOutcome RunTransfers(standin::StandinSession& session, const std::vector<Regime>& regimes);

}  // namespace qor::dbtest
