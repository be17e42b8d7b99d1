// Decorators over the host objects through which a run's statements go: each
// call is forwarded as it is, and only the statements are noted (text, bound
// rate, status, elapsed time). They add no call of their own to the host, and
// a note that fails (out of memory) is dropped and flagged, never raised: the
// caller gets the host's own status or the host's own failure.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "host/host_model.h"
#include "journal/run_record.h"

namespace qor::journal {

// Where the noted statements go, and the flag raised when one could not be noted.
struct StatementNotes {
    std::vector<StatementRecord>& statements;
    bool& missed;
};

// The unit of work's object (pLockedObj) with its statements noted.
class StatementRecordingObject : public HostBusinessObject {
public:
    StatementRecordingObject(std::shared_ptr<HostBusinessObject> real, std::vector<StatementRecord>& into, bool& missed)
        : real_(std::move(real)), notes_{into, missed} {}

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    std::shared_ptr<HostIterator> OpenLockedSet() override { return real_->OpenLockedSet(); }
    std::shared_ptr<HostSession> Session() override { return real_->Session(); }

private:
    std::shared_ptr<HostBusinessObject> real_;
    StatementNotes notes_;
};

// A session whose direct ExecuteSql is noted; everything else forwarded.
class StatementRecordingSession : public HostSession {
public:
    StatementRecordingSession(std::shared_ptr<HostSession> real, std::vector<StatementRecord>& into, bool& missed)
        : real_(std::move(real)), notes_{into, missed} {}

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
    StatementNotes notes_;
};

// The rate of a one-element parameter block, when it holds a number.
std::optional<double> BoundRate(const Value& parameters);

// A statement on its way to the host: its text and rate noted before the
// call, its status or failure after it. None of these raises.
class PendingStatement {
public:
    PendingStatement(const std::string& sql, const Value& parameters, StatementNotes notes) noexcept;
    void Returned(int32_t status) noexcept;
    // Inside the handler of the host's failure: notes its text.
    void Raised() noexcept;

private:
    void Keep() noexcept;

    StatementNotes notes_;
    std::optional<StatementRecord> statement_;
    std::chrono::steady_clock::time_point started_;
};

// Runs execute (the forwarded call) once and notes the statement, a raised failure included.
template <class Execute>
int32_t RecordStatement(StatementNotes notes, const std::string& sql, const Value& parameters, Execute&& execute) {
    PendingStatement pending(sql, parameters, notes);
    int32_t status = 0;
    try {
        status = execute();
    } catch (...) {
        pending.Raised();
        throw;
    }
    pending.Returned(status);
    return status;
}

}  // namespace qor::journal
