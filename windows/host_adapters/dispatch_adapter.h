// What every adapter shares: the object and the calls that turn its results
// into host model objects.
#pragma once

#include <memory>
#include <string>

#include "host_adapters/dispatch_caller.h"
#include "host_adapters/host_adapters.h"
#include "host_adapters/variant_value.h"

namespace qor::win32 {

class DispatchAdapter {
public:
    explicit DispatchAdapter(IDispatch* object) : caller_(ComPtr<IDispatch>(object)) {}
    IDispatch* object() const { return caller_.object(); }

protected:
    const DispatchCaller& caller() const { return caller_; }

    // A member whose result must be an object: Nothing is the host's failure here.
    template <class Adapted>
    std::shared_ptr<Adapted> objectResult(const std::wstring& name, std::initializer_list<const VARIANT*> args,
                                          std::shared_ptr<Adapted> (*adapt)(IDispatch*)) const {
        const ComPtr<IDispatch> result = ResultObject(caller_.call(name, args));
        if (!result) throw HostFailure("the host's " + WideToUtf8Name(name) + " returned no object");
        return adapt(result.get());
    }

    // ExecuteSql as the session and the business object share it.
    int32_t executeSql(const std::string& sql, const Value& parameters, int32_t& outValue) const;

private:
    static std::string WideToUtf8Name(const std::wstring& name);
    DispatchCaller caller_;
};

}  // namespace qor::win32
