/*
 * Exposes the session and the business object, the two that can run SQL. ExecuteSqlMember holds
 * the argument handling they share, and each supplies a small function that calls its own core
 * object. A caller goes from the session to a data set, from there to the business object and its
 * locked set, and can return to the session; each step yields a new exposed object over the shared
 * core object.
 */
#include "standin/host_objects/exposed_objects.h"

namespace qor::win32 {

// The returned member owns call, so whatever call captured lives as long as the member.
MemberFunction ExecuteSqlMember(ExecuteSqlCall call) {
    return [call = std::move(call)](const Arguments& args) {
        // The one required argument: without it the call ends before any statement runs.
        const std::string sql = TextArgument(args, 0);
        // Null, Empty or omitted: no parameters; otherwise the array of the single '?'.
        Value parameters = ValueArgument(args, 1);
        // Brings the ways of giving no parameters to a single form, so that call has just null to
        // test for.
        if (parameters.isEmpty()) parameters = Value::null();
        // The third argument, a further host interface, is not used.
        int32_t out = 0;
        const int32_t status = call(sql, parameters, out);
        // The out value is the fourth argument, index 3. A caller that passes three or fewer gets
        // the status alone.
        if (args.size() > 3) SetLongOut(args, 3, out);
        return Int32Result(status);
    };
}

ComPtr<IDispatch> ExposeSession(std::shared_ptr<HostSession> session) {
    if (!session) return {};
    auto object = DispatchObject::Create(L"QorHost.Session");
    object->add(L"SessionLevel", [session](const Arguments&) { return Int32Result(session->SessionLevel()); });
    object->add(L"IsAdmin", [session](const Arguments&) { return Int16Result(session->IsAdmin()); });
    object->add(L"DatabaseKind", [session](const Arguments&) { return Int32Result(session->DatabaseKind()); });
    object->add(L"OpenDataSet", [session](const Arguments& args) {
        // The fifth, optional argument is accepted and not used.
        const auto at = [&](std::size_t i) { return args.size() > i ? TextArgument(args, i) : std::string(); };
        // Arguments past the end become empty texts: a call with just "IntRate" opens the set with
        // three empty strings. The first argument has no such default and its absence is an error.
        return ObjectResult(ExposeDataSet(session->OpenDataSet(TextArgument(args, 0), at(1), at(2), at(3))));
    });
    object->add(L"OpenQuery", [session](const Arguments& args) {
        // Omitted parameters arrive as an Empty value here; the change to null is made for
        // ExecuteSql alone.
        return ObjectResult(ExposeDataSet(session->OpenQuery(TextArgument(args, 0), ValueArgument(args, 1))));
    });
    object->add(L"Dictionary",
                [session](const Arguments&) { return ObjectResult(ExposeDictionary(session->Dictionary())); });
    object->add(L"ExecuteSql", ExecuteSqlMember([session](const std::string& sql, const Value& p, int32_t& out) {
                    return session->ExecuteSql(sql, p, out);
                }));
    return ComPtr<IDispatch>::Adopt(object.detach());
}

ComPtr<IDispatch> ExposeBusinessObject(std::shared_ptr<HostBusinessObject> business) {
    if (!business) return {};
    auto object = DispatchObject::Create(L"QorHost.BusinessObject");
    object->add(L"ExecuteSql", ExecuteSqlMember([business](const std::string& sql, const Value& p, int32_t& out) {
                    return business->ExecuteSql(sql, p, out);
                }));
    // Each call opens another locked set, so a caller keeps the one it got to commit or roll back
    // its work.
    object->add(L"OpenLockedSet",
                [business](const Arguments&) { return ObjectResult(ExposeIterator(business->OpenLockedSet())); });
    // Wraps the session anew, so the result is a different COM object from the one the caller
    // began with.
    object->add(L"Session", [business](const Arguments&) { return ObjectResult(ExposeSession(business->Session())); });
    return ComPtr<IDispatch>::Adopt(object.detach());
}

}  // namespace qor::win32
