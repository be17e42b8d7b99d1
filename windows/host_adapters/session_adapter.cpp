/*
 * Adapts a host's session object to HostSession and gives the object back on request. An object
 * handed in directly is first probed for a fixed list of member names; one reached through another
 * host object is wrapped without that check. After that both behave alike: each method calls its
 * member by name, and the members that return objects wrap them in the matching adapter.
 */
#include <array>

#include "host_adapters/dispatch_adapter.h"
#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// The names by which an object handed to an entry method is recognised as a session.
constexpr std::array kSessionNames{L"SessionLevel", L"IsAdmin", L"DatabaseKind", L"OpenDataSet",
                                   L"OpenQuery",    L"Dictionary", L"ExecuteSql"};

class SessionAdapter : public HostSession, public DispatchAdapter {
public:
    using DispatchAdapter::DispatchAdapter;

    int32_t SessionLevel() override { return ResultInt32(caller().call(L"SessionLevel", {})); }
    // A host that answers with a Boolean yields -1 for True, not 1.
    int16_t IsAdmin() override { return ResultInt16(caller().call(L"IsAdmin", {})); }
    int32_t DatabaseKind() override { return ResultInt32(caller().call(L"DatabaseKind", {})); }

    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override {
        // Named locals keep the texts alive while the call holds pointers to them. The fifth
        // argument is marked as omitted, so the host applies its own default.
        const Variant a = Variant::Text(entity), b = Variant::Text(reserved1), c = Variant::Text(filter),
                      d = Variant::Text(reserved2), omitted = Variant::Missing();
        return objectResult<HostDataSet>(L"OpenDataSet", {a.get(), b.get(), c.get(), d.get(), omitted.get()},
                                         &AdaptDataSet);
    }

    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override {
        const Variant text = Variant::Text(selectText);
        const Variant second = ValueToVariant(reserved);
        return objectResult<HostDataSet>(L"OpenQuery", {text.get(), second.get()}, &AdaptDataSet);
    }

    std::shared_ptr<HostDictionary> Dictionary() override {
        return objectResult<HostDictionary>(L"Dictionary", {}, &AdaptDictionary);
    }

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return executeSql(sql, parameters, outValue);
    }
};

}  // namespace

std::shared_ptr<HostSession> AdaptSession(IDispatch* object) {
    if (!object) return nullptr;
    // The constructor takes its own reference; if a name is missing below, the throw releases it
    // again.
    auto session = std::make_shared<SessionAdapter>(object);
    // Refused here, before a dialog opens half-loaded, rather than at the first
    // member the object lacks.
    DispatchCaller probe{ComPtr<IDispatch>(object)};
    // Stops at the first missing name: an object with SessionLevel but no IsAdmin is refused with
    // "(no IsAdmin)".
    for (const wchar_t* name : kSessionNames) {
        if (!probe.hasMember(name))
            throw DispatchFailure(E_NOINTERFACE, "the object passed as the session is not a session (no " +
                                                     WideToUtf8(name) + ")");
    }
    return session;
}

std::shared_ptr<HostSession> AdaptReachedSession(IDispatch* object) {
    if (!object) return nullptr;
    return std::make_shared<SessionAdapter>(object);
}

IDispatch* DispatchOf(const std::shared_ptr<HostSession>& session) {
    // Sessions from AdaptSession and AdaptReachedSession both pass this cast; a null session or
    // another implementation gives null.
    const auto* adapter = dynamic_cast<const SessionAdapter*>(session.get());
    if (!adapter) return nullptr;
    IDispatch* object = adapter->object();
    // The caller receives this reference and must release it.
    object->AddRef();
    return object;
}

}  // namespace qor::win32
