// A unit of work opened the way the host gives one, through the host object
// model alone: an empty IntRate set, its business object, that object's
// locked set, and the locked set's business object that runs the statements.
// Ended once, by status: 0 commits, anything else rolls back. A unit that
// goes away without being ended rolls back.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host_model.h"

namespace qor::standin {

class HostUnitOfWork {
public:
    explicit HostUnitOfWork(HostSession& session);
    ~HostUnitOfWork();
    HostUnitOfWork(const HostUnitOfWork&) = delete;
    HostUnitOfWork& operator=(const HostUnitOfWork&) = delete;

    HostBusinessObject& pLockedObj() { return *lockedObject_; }
    // Commits on status 0, rolls back otherwise; a second call does nothing.
    void End(int32_t status);

private:
    std::shared_ptr<HostIterator> lockedSet_;
    std::shared_ptr<HostBusinessObject> lockedObject_;
    bool ended_ = false;
};

}  // namespace qor::standin
