// What a rate dialog's unit of work needs of the fresh clsMain it runs the
// engine through: its two engine methods, and a way to make one. The dialogs
// know only this; the composition root, which stands above clsMain, makes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor {

class Component;

// clsMain's engine methods: a status back, nothing reported, no rights check.
class EngineMethods {
public:
    virtual ~EngineMethods() = default;
    virtual int32_t ExecuteSwitch(int16_t& newCat, int16_t& toNewCat, int16_t& oldCat, int16_t& toOldCat,
                                  HostBusinessObject& pLockedObj, std::string& szErrorString) = 0;
    virtual int32_t ExecuteTaxTransfer(const Value& NewVatPercArr, int16_t& oldCat, int16_t& toOldCat,
                                       HostBusinessObject& pLockedObj, std::string& szErrorString) = 0;
};

class WorkerFactory {
public:
    virtual ~WorkerFactory() = default;
    // A fresh clsMain of the component, its m_Session set to session.
    virtual std::unique_ptr<EngineMethods> CreateWorker(Component& component, std::shared_ptr<HostSession> session) = 0;
};

}  // namespace qor
