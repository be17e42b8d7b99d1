// The host's objects, which arrive as IDispatch, seen as the core's host
// model. Nothing here relies on the host library's interface identifiers:
// every member is called by name.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "host/host_model.h"

namespace qor::win32 {

// Null for a null object. A session is checked to answer to the names of a
// session; an object that does not raises HostFailure.
std::shared_ptr<HostSession> AdaptSession(IDispatch* object);
std::shared_ptr<HostBusinessObject> AdaptBusinessObject(IDispatch* object);
std::shared_ptr<HostIterator> AdaptIterator(IDispatch* object);
std::shared_ptr<HostDataSet> AdaptDataSet(IDispatch* object);
std::shared_ptr<HostDictionary> AdaptDictionary(IDispatch* object);
std::shared_ptr<HostFields> AdaptFields(IDispatch* object);
std::shared_ptr<HostFieldDef> AdaptFieldDef(IDispatch* object);

// The host object behind an adapted session (a new reference), or null when
// the session did not come from AdaptSession.
IDispatch* DispatchOf(const std::shared_ptr<HostSession>& session);

}  // namespace qor::win32
