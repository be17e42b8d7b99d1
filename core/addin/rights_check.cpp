/*
 * Decides whether the user may run a procedure and shows the refusal itself, so a caller only has
 * to stop.
 */
#include "addin/rights_check.h"

namespace qor {
namespace {

const ui::Message kRefusal{
    "Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.",
    std::nullopt, ui::Buttons::Ok, ui::Icon::None};

}  // namespace

RightsVerdict CheckRights(HostSession& session, RightsRule rule, ui::MessageBoxPort& messages) {
    RightsVerdict verdict;
    if (rule == RightsRule::LevelThenAdministrator) verdict.sessionLevel = session.SessionLevel();
    // A level that was not asked counts as passed; of the levels read, 502 is refused and 503 goes
    // on to IsAdmin.
    verdict.allowed = (!verdict.sessionLevel || *verdict.sessionLevel > kMinimumSessionLevelExclusive) &&
                      session.IsAdmin() != 0;
    if (!verdict.allowed) messages.Show(kRefusal);
    return verdict;
}

}  // namespace qor
