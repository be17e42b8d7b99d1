// The add-in's only public class. The host creates it and calls one entry
// method with its session; a rate dialog gets a fresh one bound to its unit
// of work, through the worker port, and calls the engine methods on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "component/component.h"
#include "component/worker_port.h"
#include "host/host_model.h"

namespace qor {

class clsMain : public EngineMethods {
public:
    explicit clsMain(Component& component) : component_(component) {}

    // The last session an entry method was given; the engine methods never read it.
    std::shared_ptr<HostSession> m_Session;

    // Entry methods: report every outcome to the user and return 0. A failure
    // that the host raises is not caught and reaches the caller.
    int32_t ERPDoActions(std::shared_ptr<HostSession> pSession);
    int32_t NewVATApply(std::shared_ptr<HostSession> pSession);
    int32_t UpdateVATCateg(std::shared_ptr<HostSession> pSession, std::shared_ptr<HostIterator> pIter,
                           std::shared_ptr<HostBusinessObject> pObject);

    // Engine methods: return a status, report nothing, no rights check.
    int32_t ExecuteSwitch(int16_t& newCat, int16_t& toNewCat, int16_t& oldCat, int16_t& toOldCat,
                          HostBusinessObject& pLockedObj, std::string& szErrorString) override;
    int32_t ExecuteTaxTransfer(const Value& NewVatPercArr, int16_t& oldCat, int16_t& toOldCat,
                               HostBusinessObject& pLockedObj, std::string& szErrorString) override;

private:
    Component& component_;
};

}  // namespace qor
