// Host objects built from FakeDispatch: a session and a locked business
// object that records the statements it is given.
#pragma once

#include <string>
#include <vector>

#include "com/fake_dispatch.h"

namespace qor::wintest {

struct Statement {
    std::wstring sql;
    VARTYPE parameterType = VT_EMPTY;
    LONG parameterLowerBound = -1;
    LONG parameterCount = -1;
    // The parameter block's first element as it came, and its value as a double.
    VARTYPE firstParameterType = VT_EMPTY;
    double firstParameter = 0;
    VARTYPE outType = VT_EMPTY;
};

struct HostScript {
    LONG sessionLevel = 503;
    LONG isAdmin = -1;
    LONG databaseKind = 30;
    // Status of the n-th statement (from 0); -1: none fails.
    int failingStatement = -1;
    LONG failingStatus = 0;
    // Raise a failure at that statement instead of returning a status.
    bool raise = false;
    std::vector<Statement> statements;
};

win32::ComPtr<FakeDispatch> MakeSession(HostScript& script);
// A session that answers DatabaseKind and nothing else.
win32::ComPtr<FakeDispatch> MakeKindOnlySession(HostScript& script);
win32::ComPtr<FakeDispatch> MakeLockedObject(HostScript& script, IDispatch* session);

}  // namespace qor::wintest
