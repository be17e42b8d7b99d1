// The host's object library as the add-in uses it: exactly these operations,
// nothing more. The real host's COM objects arrive through IDispatch adapters
// (windows/), the stand-in host implements them over ODBC (standin/), and the
// tests record them.
//
// Objects are shared: the host counts references, and the add-in releases
// each one at a chosen moment (reset()), in the order the unit of work needs.
//
// A host operation that fails outright throws HostFailure; a status that the
// operation returns is a value, never an exception.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/host_value.h"

namespace qor {

class HostFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostSession;
class HostBusinessObject;
class HostDataSet;
class HostIterator;
class HostDictionary;
class HostFields;
class HostFieldDef;

class HostSession {
public:
    virtual ~HostSession() = default;
    virtual int32_t SessionLevel() = 0;
    // Non-zero: administrator.
    virtual int16_t IsAdmin() = 0;
    // 30: Oracle forms of the statements; any other value: SQL Server forms.
    virtual int32_t DatabaseKind() = 0;
    // The fifth, optional argument of the host is always omitted by the add-in.
    virtual std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                                     const std::string& filter, const std::string& reserved2) = 0;
    virtual std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) = 0;
    virtual std::shared_ptr<HostDictionary> Dictionary() = 0;
    // Same contract as HostBusinessObject::ExecuteSql.
    virtual int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) = 0;
};

class HostBusinessObject {
public:
    virtual ~HostBusinessObject() = default;
    // parameters: Value::null(), or a one-element array (lower bound 0) bound
    // to the single '?' of the statement. The third host argument, a further
    // host interface, is always passed as null. Returns 0 on success.
    virtual int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) = 0;
    virtual std::shared_ptr<HostIterator> OpenLockedSet() = 0;
    virtual std::shared_ptr<HostSession> Session() = 0;
};

class HostDataSet {
public:
    virtual ~HostDataSet() = default;
    // 0: rows read.
    virtual int16_t Fetch() = 0;
    // Non-zero: no current row.
    virtual int16_t AtEnd(int32_t reserved) = 0;
    virtual Value FieldValue(int32_t column) = 0;
    virtual std::shared_ptr<HostBusinessObject> BusinessObject() = 0;
};

class HostIterator : public HostDataSet {
public:
    virtual int32_t SelectedCount() = 0;
    // Non-zero: success; keys receives the selected records' keys,
    // comma-separated, or a SELECT statement that yields them.
    virtual int16_t SelectedKeys(int32_t which, std::string& keys) = 0;
    // The result of both is the host's; the add-in does not examine it.
    virtual int32_t CommitWork() = 0;
    virtual int32_t RollbackWork() = 0;
};

class HostDictionary {
public:
    virtual ~HostDictionary() = default;
    virtual std::shared_ptr<HostFields> Fields() = 0;
};

class HostFields {
public:
    virtual ~HostFields() = default;
    // The collection's default member called with a field name such as
    // "TradePerson.TaxCat"; nullptr when the host has no such field.
    virtual std::shared_ptr<HostFieldDef> Item(const std::string& fieldName) = 0;
};

class HostFieldDef {
public:
    virtual ~HostFieldDef() = default;
    // Display texts of a coded field joined by ','; position n is code n.
    virtual std::string ValueList() = 0;
};

}  // namespace qor
