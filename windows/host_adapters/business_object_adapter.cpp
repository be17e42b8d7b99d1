/*
 * Presents a host object reached through IDispatch as a HostBusinessObject, either at once or at
 * its first use. The direct adapter turns each method into a call by member name; the deferred one
 * keeps only the object and an error text, builds the direct adapter when a method is first
 * called, and forwards to it from then on.
 */
#include <string>
#include <utility>

#include "host_adapters/dispatch_adapter.h"

namespace qor::win32 {
namespace {

class BusinessObjectAdapter : public HostBusinessObject, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;

    // outValue is written only after the call succeeds, so a throw leaves the caller's number as
    // it was.
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return executeSql(sql, parameters, outValue);
    }
    std::shared_ptr<HostIterator> OpenLockedSet() override {
        return objectResult<HostIterator>(L"OpenLockedSet", {}, &AdaptIterator);
    }
    // The session reached here skips the name check of AdaptSession, so a missing member shows up
    // when it is called.
    std::shared_ptr<HostSession> Session() override {
        return objectResult<HostSession>(L"Session", {}, &AdaptReachedSession);
    }
};

// Adapts the object at its first use, so that a run that needs no statement
// never touches it (a null object included).
class BusinessObjectOnUse : public HostBusinessObject {
public:
    BusinessObjectOnUse(IDispatch* object, std::string missing) : object_(object), missing_(std::move(missing)) {}

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return adapted().ExecuteSql(sql, parameters, outValue);
    }
    std::shared_ptr<HostIterator> OpenLockedSet() override { return adapted().OpenLockedSet(); }
    std::shared_ptr<HostSession> Session() override { return adapted().Session(); }

private:
    HostBusinessObject& adapted() {
        // A null object leaves adapted_ empty, so each later call throws the same failure again.
        if (!adapted_) {
            if (!object_) throw HostFailure(missing_);
            adapted_ = std::make_shared<BusinessObjectAdapter>(object_.get());
        }
        return *adapted_;
    }

    // Holds its own reference, which keeps the object alive until the first use.
    const ComPtr<IDispatch> object_;
    const std::string missing_;
    std::shared_ptr<HostBusinessObject> adapted_;
};

}  // namespace

std::shared_ptr<HostBusinessObject> AdaptBusinessObject(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<BusinessObjectAdapter>(object);
}

std::shared_ptr<HostBusinessObject> AdaptBusinessObjectOnUse(IDispatch* object, std::string missing) {
    return std::make_shared<BusinessObjectOnUse>(object, std::move(missing));
}

}  // namespace qor::win32
