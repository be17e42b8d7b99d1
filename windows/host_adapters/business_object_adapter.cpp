#include "host_adapters/dispatch_adapter.h"

namespace qor::win32 {
namespace {

class BusinessObjectAdapter : public HostBusinessObject, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return executeSql(sql, parameters, outValue);
    }
    std::shared_ptr<HostIterator> OpenLockedSet() override {
        return objectResult<HostIterator>(L"OpenLockedSet", {}, &AdaptIterator);
    }
    std::shared_ptr<HostSession> Session() override {
        return objectResult<HostSession>(L"Session", {}, &AdaptSession);
    }
};

}  // namespace

std::shared_ptr<HostBusinessObject> AdaptBusinessObject(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<BusinessObjectAdapter>(object);
}

}  // namespace qor::win32
