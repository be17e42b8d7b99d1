/*
 * Plays the host in memory: its objects write call names into the RecordingHost's one list and
 * answer from values the test scripted there. Statements from a locked object and from the session
 * meet in Execute, and queries meet in NextQuery, so each kind has a single running index by which
 * a test scripts an outcome. Handles log their release as "~" and a name, which lets a test check
 * lifetimes in the same list as calls. They hold plain references to the host, so it must outlive
 * every handle given out.
 */
#include "support/recording_host.h"

#include <sstream>

namespace qor::testing {
namespace {

class RecordingFieldDef : public HostFieldDef {
public:
    RecordingFieldDef(RecordingHost& host, std::string list) : host_(host), list_(std::move(list)) {}
    ~RecordingFieldDef() override { host_.calls.push_back("~FieldDef"); }
    std::string ValueList() override {
        host_.calls.push_back("ValueList");
        return list_;
    }

private:
    RecordingHost& host_;
    std::string list_;
};

class RecordingFields : public HostFields {
public:
    explicit RecordingFields(RecordingHost& host) : host_(host) {}
    ~RecordingFields() override { host_.calls.push_back("~Fields"); }
    // A name without a scripted list gives null, but the request is logged first, so the log shows
    // it either way.
    std::shared_ptr<HostFieldDef> Item(const std::string& name) override {
        host_.calls.push_back("Fields(" + name + ")");
        const auto found = host_.valueLists.find(name);
        if (found == host_.valueLists.end()) return nullptr;
        return std::make_shared<RecordingFieldDef>(host_, found->second);
    }

private:
    RecordingHost& host_;
};

class RecordingDictionary : public HostDictionary {
public:
    explicit RecordingDictionary(RecordingHost& host) : host_(host) {}
    ~RecordingDictionary() override { host_.calls.push_back("~Dictionary"); }
    std::shared_ptr<HostFields> Fields() override {
        host_.calls.push_back("Fields");
        return std::make_shared<RecordingFields>(host_);
    }

private:
    RecordingHost& host_;
};

class RecordingLockedObject : public HostBusinessObject {
public:
    RecordingLockedObject(RecordingHost& host, std::string name) : host_(host), name_(std::move(name)) {}
    ~RecordingLockedObject() override { host_.calls.push_back("~" + name_); }
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        // Execute takes the out value as the caller set it and records that, so the overwrite
        // below doesn't reach the log. If Execute throws, the caller's variable keeps its old
        // value.
        const int32_t status = host_.Execute("locked", sql, parameters, outValue);
        outValue = 77;  // the add-in must not rely on it
        return status;
    }
    // Defined further down, since it creates a RecordingIterator, which is not declared yet at
    // this point.
    std::shared_ptr<HostIterator> OpenLockedSet() override;
    // The host's one session, in a handle of its own, so that the log shows
    // when the last holder (the worker of a unit of work) lets it go.
    std::shared_ptr<HostSession> Session() override {
        host_.calls.push_back(name_ + ".Session");
        // The deleter copies the host pointer and the finished text instead of capturing this,
        // because the session handle may outlive the locked object that gave it out.
        RecordingHost* const host = &host_;
        const std::string released = "~" + name_ + ".Session";
        // Each call starts a reference count of its own over the same session. The deleter only
        // logs and frees nothing, as the host still owns the session.
        return std::shared_ptr<HostSession>(host_.session().get(),
                                            [host, released](HostSession*) { host->calls.push_back(released); });
    }

private:
    RecordingHost& host_;
    std::string name_;
};

class RecordingDataSet : public HostDataSet {
public:
    // The answer is held by value, so changing the host's script later does not alter a set
    // already open.
    RecordingDataSet(RecordingHost& host, std::string name, ScriptedQuery answer)
        : host_(host), name_(std::move(name)), answer_(std::move(answer)) {}
    ~RecordingDataSet() override { host_.calls.push_back("~" + name_); }
    // Fetching does not move the set on: the scripted answer stays as it was, so a loop that waits
    // for AtEnd on a set scripted as not at end would not finish.
    int16_t Fetch() override {
        host_.calls.push_back(name_ + ".Fetch");
        host_.MaybeRaise(name_ + ".Fetch");
        return answer_.fetchStatus;
    }
    int16_t AtEnd(int32_t reserved) override {
        host_.calls.push_back(name_ + ".AtEnd(" + std::to_string(reserved) + ")");
        host_.MaybeRaise(name_ + ".AtEnd");
        return answer_.atEnd ? -1 : 0;
    }
    // Every column gives the same scripted value; the column asked for shows only in the log.
    Value FieldValue(int32_t column) override {
        host_.calls.push_back(name_ + ".FieldValue(" + std::to_string(column) + ")");
        host_.MaybeRaise(name_ + ".FieldValue");
        return answer_.firstColumn;
    }
    std::shared_ptr<HostBusinessObject> BusinessObject() override {
        host_.calls.push_back(name_ + ".BusinessObject");
        host_.MaybeRaise(name_ + ".BusinessObject");
        return std::make_shared<RecordingLockedObject>(host_, "BusinessObject");
    }

protected:
    RecordingHost& host_;
    std::string name_;
    ScriptedQuery answer_;
};

class RecordingIterator : public HostIterator {
public:
    RecordingIterator(RecordingHost& host, std::string name) : host_(host), name_(std::move(name)) {}
    ~RecordingIterator() override { host_.calls.push_back("~" + name_); }
    // The iterator is at its end from the start, and these three calls leave no entry in the log.
    int16_t Fetch() override { return 0; }
    int16_t AtEnd(int32_t) override { return -1; }
    Value FieldValue(int32_t) override { return Value(); }
    std::shared_ptr<HostBusinessObject> BusinessObject() override {
        host_.calls.push_back(name_ + ".BusinessObject");
        host_.MaybeRaise(name_ + ".BusinessObject");
        return std::make_shared<RecordingLockedObject>(host_, "LockedObj");
    }
    int32_t SelectedCount() override {
        host_.calls.push_back("SelectedCount");
        host_.MaybeRaise("SelectedCount");
        return host_.selectedCount;
    }
    // The keys are filled in whatever flag is returned, so a test can pair a list with a failing
    // flag. A raised failure leaves the caller's text untouched.
    int16_t SelectedKeys(int32_t which, std::string& keys) override {
        host_.calls.push_back("SelectedKeys(" + std::to_string(which) + ")");
        host_.MaybeRaise("SelectedKeys");
        keys = host_.selectedKeys;
        return host_.selectedKeysFlag;
    }
    int32_t CommitWork() override {
        host_.calls.push_back("CommitWork");
        host_.MaybeRaise("CommitWork");
        return 0;
    }
    int32_t RollbackWork() override {
        host_.calls.push_back("RollbackWork");
        host_.MaybeRaise("RollbackWork");
        return 0;
    }

private:
    RecordingHost& host_;
    std::string name_;
};

// The name to raise on includes the object's own, so a test can fail "LockedObj.OpenLockedSet"
// while "BusinessObject.OpenLockedSet" still works.
std::shared_ptr<HostIterator> RecordingLockedObject::OpenLockedSet() {
    host_.calls.push_back(name_ + ".OpenLockedSet");
    host_.MaybeRaise(name_ + ".OpenLockedSet");
    return std::make_shared<RecordingIterator>(host_, "LockedSet");
}

}  // namespace

// Numbers go through a stream at its default six significant digits, so 1234567 reads 1.23457e+06;
// compare the value itself where more digits matter.
std::string Describe(const Value& value) {
    if (value.isEmpty()) return "empty";
    if (value.isNull()) return "null";
    if (value.isArray()) return "array";
    if (value.isText()) return "'" + value.asText() + "'";
    std::ostringstream number;
    number << value.asDouble();
    return number.str();
}

// The session refers back to this host, so a copy of the host would share a session that still
// logs into the original.
RecordingHost::RecordingHost() : session_(std::make_shared<RecordingSession>(*this)) {}

std::shared_ptr<HostBusinessObject> RecordingHost::lockedObject() {
    return std::make_shared<RecordingLockedObject>(*this, "LockedObj");
}

std::shared_ptr<HostIterator> RecordingHost::iterator() { return std::make_shared<RecordingIterator>(*this, "Iterator"); }

std::vector<std::string> RecordingHost::sqlTexts() const {
    std::vector<std::string> result;
    for (const auto& s : statements) result.push_back(s.sql);
    return result;
}

// Names match whole and without arguments: "SelectedKeys" raises although the log holds
// "SelectedKeys(1)". Callers log first, so a failed call is still in the list, and it fails again
// each time while its name stays in the set.
void RecordingHost::MaybeRaise(const std::string& call) const {
    if (raiseOn.count(call) != 0) throw HostFailure("the host failed in " + call);
}

// Counts exact entries, so "Fields" does not count "Fields(TaxCat)".
int RecordingHost::countCalls(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name ? 1 : 0;
    return n;
}

int32_t RecordingHost::Execute(const std::string& via, const std::string& sql, const Value& parameters,
                               int32_t outValueGiven) {
    // Taken before the push, so the index counts from 0. With throwAt at 1 the first statement
    // returns its status and the second throws, yet both are in the list. A throw wins over a
    // status scripted for the same index.
    const std::size_t index = statements.size();
    calls.push_back("ExecuteSql");
    statements.push_back({sql, parameters, via, outValueGiven});
    if (throwAt && *throwAt == index) throw HostFailure("the host failed at statement " + std::to_string(index));
    const auto found = statusAt.find(index);
    return found == statusAt.end() ? 0 : found->second;
}

std::shared_ptr<HostDataSet> RecordingHost::NextQuery(const std::string& sql) {
    queryTexts.push_back(sql);
    const std::size_t index = queryTexts.size() - 1;
    // Queries beyond the script get an empty set that is at its end: with two answers scripted,
    // the third query becomes "Query2" and has no rows.
    const ScriptedQuery answer = index < queries.size() ? queries[index] : ScriptedQuery{0, true, Value()};
    return std::make_shared<RecordingDataSet>(*this, "Query" + std::to_string(index), answer);
}

std::shared_ptr<HostDataSet> RecordingHost::EmptySet() {
    return std::make_shared<RecordingDataSet>(*this, "DataSet", ScriptedQuery{0, true, Value()});
}

// This call and IsAdmin never consult the names to raise on, so a test can script their values but
// not a failure.
int32_t RecordingSession::SessionLevel() {
    host_.calls.push_back("SessionLevel");
    return host_.sessionLevel;
}
int16_t RecordingSession::IsAdmin() {
    host_.calls.push_back("IsAdmin");
    return host_.isAdmin;
}
int32_t RecordingSession::DatabaseKind() {
    host_.calls.push_back("DatabaseKind");
    host_.MaybeRaise("DatabaseKind");
    return host_.databaseKind;
}
std::shared_ptr<HostDataSet> RecordingSession::OpenDataSet(const std::string& entity, const std::string& r1,
                                                           const std::string& filter, const std::string& r2) {
    host_.calls.push_back("OpenDataSet(" + entity + "|" + r1 + "|" + filter + "|" + r2 + ")");
    host_.MaybeRaise("OpenDataSet");
    return host_.EmptySet();
}
std::shared_ptr<HostDataSet> RecordingSession::OpenQuery(const std::string& selectText, const Value& reserved) {
    host_.calls.push_back("OpenQuery(" + Describe(reserved) + ")");
    // Raising here comes before NextQuery, so a failed open records no query text and uses up no
    // scripted answer.
    host_.MaybeRaise("OpenQuery");
    return host_.NextQuery(selectText);
}
std::shared_ptr<HostDictionary> RecordingSession::Dictionary() {
    host_.calls.push_back("Dictionary");
    host_.MaybeRaise("Dictionary");
    return std::make_shared<RecordingDictionary>(host_);
}
int32_t RecordingSession::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    const int32_t status = host_.Execute("session", sql, parameters, outValue);
    outValue = 77;
    return status;
}

}  // namespace qor::testing
