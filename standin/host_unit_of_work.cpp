/*
 * Opens a unit of work through the host's objects and ends it at most once, by End or by the
 * destructor.
 */
#include "standin/host_unit_of_work.h"

namespace qor::standin {

HostUnitOfWork::HostUnitOfWork(HostSession& session) {
    // The condition holds for no row; the set is opened just to reach its business object.
    std::shared_ptr<HostDataSet> empty = session.OpenDataSet("IntRate", "", "1 = 0", "");
    std::shared_ptr<HostBusinessObject> owner = empty->BusinessObject();
    lockedSet_ = owner->OpenLockedSet();
    lockedObject_ = lockedSet_->BusinessObject();
}

HostUnitOfWork::~HostUnitOfWork() {
    if (ended_) return;
    // An exception must not leave a destructor.
    try {
        lockedSet_->RollbackWork();
    } catch (...) {
        // The locked set rolls back on its own when it goes.
    }
}

void HostUnitOfWork::End(int32_t status) {
    if (ended_) return;
    // Set before the work, so a commit that throws is not followed by a rollback from the
    // destructor.
    ended_ = true;
    if (status == 0)
        lockedSet_->CommitWork();
    else
        lockedSet_->RollbackWork();
}

}  // namespace qor::standin
