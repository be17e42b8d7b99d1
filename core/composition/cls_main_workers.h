// The worker of a rate dialog's unit of work: a fresh clsMain each run.
#pragma once

#include "component/worker_port.h"

namespace qor {

class ClsMainWorkers : public WorkerFactory {
public:
    std::unique_ptr<EngineMethods> CreateWorker(Component& component, std::shared_ptr<HostSession> session) override;
};

}  // namespace qor
