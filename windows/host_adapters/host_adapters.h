// The host's objects, which arrive as IDispatch, seen as the core's host
// model. Nothing here relies on the host library's interface identifiers:
// every member is called by name.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::win32 {

// Null for a null object. A session is checked to answer to the names of a
// session; an object that does not raises HostFailure.
std::shared_ptr<HostSession> AdaptSession(IDispatch* object);
// A session that a run reaches through another host object: not checked, each
// member is looked up when it is called. Null for a null object.
std::shared_ptr<HostSession> AdaptReachedSession(IDispatch* object);
std::shared_ptr<HostBusinessObject> AdaptBusinessObject(IDispatch* object);
// Never null: adapts the object when a member is first called, and raises
// HostFailure with `missing` then when the object is null.
std::shared_ptr<HostBusinessObject> AdaptBusinessObjectOnUse(IDispatch* object, std::string missing);
std::shared_ptr<HostIterator> AdaptIterator(IDispatch* object);
std::shared_ptr<HostDataSet> AdaptDataSet(IDispatch* object);
std::shared_ptr<HostDictionary> AdaptDictionary(IDispatch* object);
std::shared_ptr<HostFields> AdaptFields(IDispatch* object);
std::shared_ptr<HostFieldDef> AdaptFieldDef(IDispatch* object);

// The host object behind an adapted session (a new reference), or null when
// the session did not come from AdaptSession.
IDispatch* DispatchOf(const std::shared_ptr<HostSession>& session);

}  // namespace qor::win32
