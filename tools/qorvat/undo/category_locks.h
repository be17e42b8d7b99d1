// The undo's hold on the categories it empties, taken inside its unit of
// work before its first statement: the books were read outside it, and a
// document that another session writes into such a category in between
// would be left there without its rates or accounts.
#pragma once

#include <functional>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

#include "safety/read/server_forms.h"
#include "standin/standin_session.h"
#include "undo/undo_plan.h"

namespace qor::qorvat::undo {

// A lock or a locking read that failed: another session held the rows
// past the server's lock wait timeout, or the server refused the read. A
// failed statement of the undo, as a run's failed update is, its table
// named in Greek as the run's are.
class CategoryLockFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Πρόβλημα στο κλείδωμα του πίνακα DocHdSal για τη φορολογική κατηγορία
// 10 (...): ", before the driver's words.
std::string LockFailureText(const std::string& table, int64_t category);

// Locks each category of the plan in its table, in the server's own form,
// and counts its rows under the lock: another session that writes there
// waits until the unit ends, and one that wrote there first is waited for.
// Each reason names the table, the category and the rows that are not the
// ones the plan read there; none when every category holds just those.
// done is called once each category is locked and counted, for the
// progress line that counts the wait. Throws CategoryLockFailed when a
// lock or a read fails, std::runtime_error when the count is no count.
std::vector<std::string> TakeCategoryLocks(standin::StandinSession& session, safety::ServerKind kind,
                                           const std::vector<CategoryLock>& locks,
                                           const std::function<void()>& done = {});

}  // namespace qor::qorvat::undo
