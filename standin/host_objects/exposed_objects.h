// One factory per host object; each object holds its core object and hands
// out new exposed objects for what its members return.
#pragma once

#include <functional>

#include "standin/host_objects/dispatch_object.h"
#include "standin/host_objects/host_objects.h"

namespace qor::win32 {

ComPtr<IDispatch> ExposeBusinessObject(std::shared_ptr<HostBusinessObject> object);
ComPtr<IDispatch> ExposeDataSet(std::shared_ptr<HostDataSet> dataSet);
ComPtr<IDispatch> ExposeIterator(std::shared_ptr<HostIterator> iterator);
ComPtr<IDispatch> ExposeDictionary(std::shared_ptr<HostDictionary> dictionary);
ComPtr<IDispatch> ExposeFields(std::shared_ptr<HostFields> fields);
ComPtr<IDispatch> ExposeFieldDef(std::shared_ptr<HostFieldDef> fieldDef);

// ExecuteSql(sql, parameters, further interface, ByRef out): the member the
// session and the business object share.
using ExecuteSqlCall = std::function<int32_t(const std::string&, const Value&, int32_t&)>;
MemberFunction ExecuteSqlMember(ExecuteSqlCall call);

}  // namespace qor::win32
