#include "addin/rights_check.h"

namespace qor {
namespace {

const ui::Message kRefusal{
    "Προσοχή! Η διαδικασία μπορεί να εκτελεστεί μόνο από χρήστη με δικαιώματα administrator.",
    std::nullopt, ui::Buttons::Ok, ui::Icon::None};

}  // namespace

bool CheckRights(HostSession& session, RightsRule rule, ui::MessageBoxPort& messages) {
    const bool allowed = (rule == RightsRule::AdministratorOnly || session.SessionLevel() > kMinimumSessionLevelExclusive) &&
                         session.IsAdmin() != 0;
    if (!allowed) messages.Show(kRefusal);
    return allowed;
}

}  // namespace qor
