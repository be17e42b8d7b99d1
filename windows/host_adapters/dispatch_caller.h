// Calls the members of a host object by name, the way a script host would:
// IDispatch::GetIDsOfNames, or IDispatchEx::GetDispID/InvokeEx for objects
// that answer only that (Wine's VBScript class instances). A failed call
// raises DispatchFailure, which the add-in treats as the host's failure.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <dispex.h>

#include <initializer_list>
#include <map>
#include <string>

#include "host/host_model.h"
#include "host_adapters/com_ptr.h"
#include "host_adapters/variant.h"

namespace qor::win32 {

class DispatchFailure : public HostFailure {
public:
    DispatchFailure(HRESULT hr, const std::string& message) : HostFailure(message), hr_(hr) {}
    HRESULT hresult() const { return hr_; }

private:
    HRESULT hr_;
};

class DispatchCaller {
public:
    explicit DispatchCaller(ComPtr<IDispatch> object);

    // Whether the object knows the name (no call is made).
    bool hasMember(const std::wstring& name) const;
    // A method call or property get (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    // args in the order the member declares them.
    Variant call(const std::wstring& name, std::initializer_list<const VARIANT*> args) const;
    // A plain property get (DISPATCH_PROPERTYGET), for data objects such as script arrays.
    Variant get(const std::wstring& name) const;
    // The default member (DISPID_VALUE).
    Variant callDefault(std::initializer_list<const VARIANT*> args) const;

    IDispatch* object() const { return object_.get(); }

private:
    struct Member {
        DISPID id;
        bool viaEx;
    };
    bool resolve(const std::wstring& name, Member& member) const;
    Variant invoke(const Member& member, const std::wstring& name, std::initializer_list<const VARIANT*> args,
                   bool propertyOnly = false) const;

    ComPtr<IDispatch> object_;
    ComPtr<IDispatchEx> objectEx_;
    mutable std::map<std::wstring, Member> members_;
};

// Results as the host model types them; a result of another type raises ValueTypeError.
LONG ResultInt32(const Variant& v);
SHORT ResultInt16(const Variant& v);
// Null when the result is Nothing, Empty or Null.
ComPtr<IDispatch> ResultObject(const Variant& v);

}  // namespace qor::win32
