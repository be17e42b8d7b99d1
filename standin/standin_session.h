// The stand-in's session: one ODBC connection and the configuration that
// answers the questions about the user. Every statement of every object of
// the session runs on this connection, so inside a unit of work every one
// of them runs inside its transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/host_model.h"
#include "standin/odbc_connection.h"
#include "standin/standin_config.h"

namespace qor::standin {

class StandinDataSet;
class StandinIterator;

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

class StandinSession : public HostSession, public std::enable_shared_from_this<StandinSession> {
public:
    // Throws HostFailure with the driver's message when the connection cannot be made.
    static std::shared_ptr<StandinSession> Connect(StandinConfig config);

    int32_t SessionLevel() override { return config_.sessionLevel; }
    int16_t IsAdmin() override { return config_.isAdmin; }
    int32_t DatabaseKind() override { return config_.databaseKind; }
    // "select * from <entity> where <filter>"; a failing query throws HostFailure.
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override;
    // A failing query gives a data set whose Fetch returns non-zero.
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override;
    std::shared_ptr<HostDictionary> Dictionary() override;
    // Outside a unit of work the statement commits on its own.
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;

    // The iterator over the records "selected in the host's list": the configured keys and count.
    std::shared_ptr<HostIterator> Selection();

    // The unit of work: one transaction on the connection. Begin throws
    // HostFailure when one is already open.
    void BeginUnitOfWork();
    void EndUnitOfWork(bool commit);
    bool InUnitOfWork() const { return inUnit_; }

    // Runs a query and reads its rows; throws HostFailure when it fails.
    std::shared_ptr<StandinDataSet> Query(const std::string& selectText);
    // The same with a whole number bound to the text's one '?'.
    std::shared_ptr<StandinDataSet> QueryWith(const std::string& selectText, int64_t parameter);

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

private:
    explicit StandinSession(StandinConfig config);
    int32_t Run(const std::string& sql, const Value& parameters);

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
