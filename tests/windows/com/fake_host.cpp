/*
 * Plays the host for a test: the members are lambdas that hold a reference to the caller's
 * HostScript, so a change to it shows in the next answer and it must outlive the objects made
 * here. ExecuteSql on the locked object appends what it was given to script.statements, whose
 * length also numbers the calls.
 */
#include "com/fake_host.h"

#include <oleauto.h>

namespace qor::wintest {
namespace {

// Looks at arguments 0, 1 and 3 only. What is absent or of another type keeps the Statement's
// default, so a parameterCount of -1 means no VARIANT array came, while an empty array gives 0.
Statement Record(std::vector<VARIANT*>& args) {
    Statement s;
    if (args.size() > 0 && V_VT(args[0]) == VT_BSTR) s.sql = V_BSTR(args[0]);
    if (args.size() > 1) {
        s.parameterType = V_VT(args[1]);
        if (V_VT(args[1]) == (VT_ARRAY | VT_VARIANT)) {
            SAFEARRAY* block = V_ARRAY(args[1]);
            LONG lower = 0, upper = -1;
            SafeArrayGetLBound(block, 1, &lower);
            SafeArrayGetUBound(block, 1, &upper);
            s.parameterLowerBound = lower;
            // Both bounds are inclusive: 1 to 3 gives 3 - 1 + 1 = 3.
            s.parameterCount = upper - lower + 1;
            VARIANT first, asDouble;
            VariantInit(&first);
            VariantInit(&asDouble);
            // Fails on an empty array, where no index is valid; firstParameterType then stays
            // VT_EMPTY.
            if (SUCCEEDED(SafeArrayGetElement(block, &lower, &first))) {
                s.firstParameterType = V_VT(&first);
                if (SUCCEEDED(VariantChangeType(&asDouble, &first, 0, VT_R8))) s.firstParameter = V_R8(&asDouble);
            }
            // SafeArrayGetElement made a copy, so a string or object in it is released here.
            VariantClear(&asDouble);
            VariantClear(&first);
        }
    }
    if (args.size() > 3) s.outType = V_VT(args[3]);
    return s;
}

}  // namespace

win32::ComPtr<FakeDispatch> MakeSession(HostScript& script) {
    auto session = FakeDispatch::Create();
    session->add(L"SessionLevel", [&script](auto&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_I4;
        V_I4(r) = script.sessionLevel;
        return S_OK;
    });
    session->add(L"IsAdmin", [&script](auto&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_I2;
        V_I2(r) = static_cast<SHORT>(script.isAdmin);
        return S_OK;
    });
    session->add(L"DatabaseKind", [&script](auto&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_I4;
        V_I4(r) = script.databaseKind;
        return S_OK;
    });
    for (const wchar_t* unused : {L"OpenDataSet", L"OpenQuery", L"Dictionary", L"ExecuteSql"})
        session->add(unused, Fails(std::wstring(L"not expected here: ") + unused, E_UNEXPECTED));
    return session;
}

win32::ComPtr<FakeDispatch> MakeKindOnlySession(HostScript& script) {
    auto session = FakeDispatch::Create();
    session->add(L"DatabaseKind", [&script](auto&, VARIANT* r, EXCEPINFO*) {
        V_VT(r) = VT_I4;
        V_I4(r) = script.databaseKind;
        return S_OK;
    });
    return session;
}

win32::ComPtr<FakeDispatch> MakeLockedObject(HostScript& script, IDispatch* session) {
    auto locked = FakeDispatch::Create();
    locked->add(L"ExecuteSql", [&script](std::vector<VARIANT*>& args, VARIANT* r, EXCEPINFO* info) {
        // Taken before the push, so the first statement is 0, and a failingStatement of -1 matches
        // none.
        const int index = static_cast<int>(script.statements.size());
        script.statements.push_back(Record(args));
        // The statement is already recorded by now, even when it fails. With failingStatement 2,
        // the third call raises or else returns S_OK with failingStatus as its result.
        if (index == script.failingStatement && script.raise)
            return Fails(L"Deadlock victim: the statement was rolled back", static_cast<HRESULT>(0x80040E2F))(args, r, info);
        V_VT(r) = VT_I4;
        V_I4(r) = index == script.failingStatement ? script.failingStatus : 0;
        return S_OK;
    });
    locked->add(L"Session", ReturnsObject(session));
    locked->add(L"OpenLockedSet", Fails(L"not expected here", E_UNEXPECTED));
    return locked;
}

}  // namespace qor::wintest
