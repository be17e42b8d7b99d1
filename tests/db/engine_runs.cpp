/*
 * Wraps each engine procedure in one HostUnitOfWork and hands the final status to End after the
 * last call, whether the run succeeded or failed.
 */
#include "engine_runs.h"

#include "engine/tax_transfer.h"
#include "standin/host_unit_of_work.h"

namespace qor::dbtest {

RunOutcome RunSwitch(standin::StandinSession& session, engine::SwitchCodes codes) {
    standin::HostUnitOfWork unit(session);
    RunOutcome outcome;
    outcome.status = engine::ExecuteSwitch(codes, unit.pLockedObj(), outcome.szErrorString);
    unit.End(outcome.status);
    return outcome;
}

RunOutcome RunTransfers(standin::StandinSession& session, const std::vector<Regime>& regimes) {
    standin::HostUnitOfWork unit(session);
    RunOutcome outcome;
    for (const Regime& regime : regimes) {
        ValueArray rates{0, {Value(regime.newRates[0]), Value(regime.newRates[1]), Value(regime.newRates[2])}};
        outcome.status = engine::ExecuteTaxTransfer(Value(std::move(rates)), regime.oldCat, regime.toOldCat,
                                                    unit.pLockedObj(), outcome.szErrorString);
        // Going on would let the next regime overwrite the failing status, and End could then be
        // given 0 for a unit that had partly failed.
        if (outcome.status != 0) break;
    }
    unit.End(outcome.status);
    return outcome;
}

}  // namespace qor::dbtest
