// A host that records every call the add-in makes, in order, and answers
// from a script: the statements are the contract with the host, so the unit
// tests read them back to the letter.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/host_model.h"

namespace qor::testing {

struct ExecutedStatement {
    std::string sql;
    Value parameters;
    std::string via;  // "locked" or "session"
    int32_t outValueGiven = 0;  // the out integer as the add-in handed it over
};

// A value as the call log writes an argument: empty, null, a number, 'text', array.
std::string Describe(const Value& value);

struct ScriptedQuery {
    int16_t fetchStatus = 0;
    bool atEnd = false;
    Value firstColumn;
};

class RecordingHost;

class RecordingSession : public HostSession {
public:
    explicit RecordingSession(RecordingHost& host) : host_(host) {}
    int32_t SessionLevel() override;
    int16_t IsAdmin() override;
    int32_t DatabaseKind() override;
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& r1, const std::string& filter,
                                             const std::string& r2) override;
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override;
    std::shared_ptr<HostDictionary> Dictionary() override;
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;

private:
    RecordingHost& host_;
};

// Everything the add-in can reach: one session, a locked object, value lists.
class RecordingHost {
public:
    RecordingHost();

    int32_t sessionLevel = 503;
    int16_t isAdmin = -1;
    int32_t databaseKind = 30;
    std::map<std::string, std::string> valueLists{{"TradePerson.TaxCat", "Κανονική,Μειωμένη,Α,Β,Γ,Νέα Κανονική,Δ,Ε,Ζ,Η,Παλιά Κανονική,Παλιά Μειωμένη"},
                                                  {"SKMaterial.VATCtgr", "Υψηλός,Χαμηλός,Υπερμειωμένος,Απαλλαγή"}};
    // Status for the n-th statement (0-based, counted over every ExecuteSql); 0 otherwise.
    std::map<std::size_t, int32_t> statusAt;
    // Raised failure at the n-th statement.
    std::optional<std::size_t> throwAt;
    // Answers of OpenQuery, in order.
    std::vector<ScriptedQuery> queries;
    int32_t selectedCount = 2;
    int16_t selectedKeysFlag = -1;
    std::string selectedKeys = "12,15";
    // Calls that raise a HostFailure (after being recorded): "OpenDataSet",
    // "DataSet.BusinessObject", "BusinessObject.OpenLockedSet",
    // "LockedSet.BusinessObject", "CommitWork", "RollbackWork", "Dictionary",
    // "SelectedCount", "SelectedKeys", "OpenQuery", "DatabaseKind", and for
    // the n-th query "Query<n>.Fetch", "Query<n>.AtEnd", "Query<n>.FieldValue".
    std::set<std::string> raiseOn;

    // Every host call, in order, with its arguments where it takes any
    // ("OpenQuery(empty)", "Query0.AtEnd(0)"). A session that a locked object
    // hands out logs "~LockedObj.Session" when its last holder lets it go.
    std::vector<std::string> calls;
    std::vector<ExecutedStatement> statements;    // every ExecuteSql, in order
    std::vector<std::string> queryTexts;          // every OpenQuery text

    std::shared_ptr<RecordingSession> session() { return session_; }
    std::shared_ptr<HostBusinessObject> lockedObject();
    std::shared_ptr<HostIterator> iterator();
    std::vector<std::string> sqlTexts() const;
    int countCalls(const std::string& name) const;

    // Throws HostFailure when call is in raiseOn.
    void MaybeRaise(const std::string& call) const;
    int32_t Execute(const std::string& via, const std::string& sql, const Value& parameters, int32_t outValueGiven);
    std::shared_ptr<HostDataSet> NextQuery(const std::string& sql);
    std::shared_ptr<HostDataSet> EmptySet();

private:
    std::shared_ptr<RecordingSession> session_;
};

}  // namespace qor::testing
