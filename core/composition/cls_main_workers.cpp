/*
 * Makes the clsMain through which a rate dialog reaches the engine, returned as its EngineMethods
 * base, whose virtual destructor lets the caller delete it.
 */
#include "composition/cls_main_workers.h"

#include "addin/clsMain.h"

namespace qor {

std::unique_ptr<EngineMethods> ClsMainWorkers::CreateWorker(Component& component,
                                                            std::shared_ptr<HostSession> session) {
    auto worker = std::make_unique<clsMain>(component);
    worker->m_Session = std::move(session);
    return worker;
}

}  // namespace qor
