// The undo's hold on the categories it empties, taken inside its unit of
// work before its first statement: the books were read outside it, and a
// document that another session writes into such a category in between
// would be left there without its rates or accounts.
#pragma once

#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "standin/standin_session.h"
#include "undo/undo_plan.h"

namespace qor::qorvat::undo {

// Locks each category of the plan in its table, in the server's own form,
// and counts its rows under the lock: another session that writes there
// waits until the unit ends, and one that wrote there first is waited for.
// Each reason names the table, the category and the rows that are not the
// ones the plan read there; none when every category holds just those.
// Throws std::runtime_error (or HostFailure) when a lock or a read fails.
std::vector<std::string> TakeCategoryLocks(standin::StandinSession& session, safety::ServerKind kind,
                                           const std::vector<CategoryLock>& locks);

}  // namespace qor::qorvat::undo
