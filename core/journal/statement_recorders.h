// Decorators over the host objects through which a run's statements go: each
// call is forwarded as it is, and only the statements are noted (text, bound
// rate, status, elapsed time). They add no call of their own to the host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/host_model.h"
#include "journal/run_record.h"

namespace qor::journal {

// The unit of work's object (pLockedObj) with its statements noted.
class StatementRecordingObject : public HostBusinessObject {
public:
    StatementRecordingObject(std::shared_ptr<HostBusinessObject> real, std::vector<StatementRecord>& into)
        : real_(std::move(real)), into_(into) {}

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    std::shared_ptr<HostIterator> OpenLockedSet() override { return real_->OpenLockedSet(); }
    std::shared_ptr<HostSession> Session() override { return real_->Session(); }

private:
    std::shared_ptr<HostBusinessObject> real_;
    std::vector<StatementRecord>& into_;
};

// A session whose direct ExecuteSql is noted; everything else forwarded.
class StatementRecordingSession : public HostSession {
public:
    StatementRecordingSession(std::shared_ptr<HostSession> real, std::vector<StatementRecord>& into)
        : real_(std::move(real)), into_(into) {}

    int32_t SessionLevel() override { return real_->SessionLevel(); }
    int16_t IsAdmin() override { return real_->IsAdmin(); }
    int32_t DatabaseKind() override { return real_->DatabaseKind(); }
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override {
        return real_->OpenDataSet(entity, reserved1, filter, reserved2);
    }
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override {
        return real_->OpenQuery(selectText, reserved);
    }
    std::shared_ptr<HostDictionary> Dictionary() override { return real_->Dictionary(); }
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;

private:
    std::shared_ptr<HostSession> real_;
    std::vector<StatementRecord>& into_;
};

// The rate of a one-element parameter block, when it holds a number.
std::optional<double> BoundRate(const Value& parameters);

// Runs execute (the forwarded call) and notes the statement, a raised failure included.
int32_t RecordStatement(std::vector<StatementRecord>& into, const std::string& sql, const Value& parameters,
                        const std::function<int32_t()>& execute);

}  // namespace qor::journal
