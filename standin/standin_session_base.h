// What every object of a stand-in session stands on: the one ODBC connection,
// the configuration that answers the questions about the user, the unit of
// work and the statement counts. Every statement of every object of the
// session runs on this connection, so inside a unit of work every one of them
// runs inside its transaction. The objects the session opens come above it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_model.h"
#include "standin/odbc_connection.h"
#include "standin/standin_config.h"

namespace qor::standin {

// What one ExecuteSql did, for whoever watches the session.
struct StatementRecord {
    std::string sql;
    bool hasParameter = false;
    double parameter = 0.0;
    int32_t status = 0;
    int64_t rowCount = -1;
    std::string error;  // empty on success
    int64_t elapsedMs = 0;
};

// The status of a failed statement whose driver gave no native error code.
inline constexpr int32_t kStatusDriverFailure = -1;

class StandinSessionBase : public HostSession {
public:
    int32_t SessionLevel() override { return config_.sessionLevel; }
    int16_t IsAdmin() override { return config_.isAdmin; }
    int32_t DatabaseKind() override { return config_.databaseKind; }
    // Outside a unit of work the statement commits on its own.
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    // Beyond what the host offers, for the companion's own statements: each
    // '?' bound in order, a number as a double, a text as it is, so that a
    // key's text is never part of the statement. Recorded and observed as
    // ExecuteSql is; inside a unit of work it runs inside its transaction.
    int32_t ExecuteBound(const std::string& sql, const std::vector<Value>& parameters);

    // The unit of work: one transaction on the connection. Begin throws
    // HostFailure when one is already open.
    void BeginUnitOfWork();
    void EndUnitOfWork(bool commit);
    bool InUnitOfWork() const { return inUnit_; }

    // The last statement's outcome and the running counts.
    const std::string& LastError() const { return lastError_; }
    int32_t LastStatus() const { return lastStatus_; }
    int64_t LastRowCount() const { return lastRowCount_; }
    int64_t StatementCount() const { return statementCount_; }
    // Every call that goes to the server: executions, prepares, fetch loops, commits.
    int64_t RoundTrips() const { return roundTrips_; }
    void SetStatementObserver(std::function<void(const StatementRecord&)> observer) { observer_ = std::move(observer); }

    const StandinConfig& config() const { return config_; }
    const OdbcConnection& connection() const { return connection_; }
    // From another thread: the statement that runs now is asked to stop.
    void CancelRunning() const noexcept { connection_.CancelRunning(); }

    // Used by the data sets: the outcome of a query.
    void NoteQuery(bool ok, const std::string& error, int64_t roundTrips);

protected:
    // Throws HostFailure with the driver's message when the connection cannot be made.
    explicit StandinSessionBase(StandinConfig config);

private:
    int32_t Run(const std::string& sql, const std::vector<Value>& bound);

    StandinConfig config_;
    OdbcConnection connection_;
    bool inUnit_ = false;
    std::string lastError_;
    int32_t lastStatus_ = 0;
    int64_t lastRowCount_ = -1;
    int64_t statementCount_ = 0;
    int64_t roundTrips_ = 0;
    std::function<void(const StatementRecord&)> observer_;
};

}  // namespace qor::standin
