#include "standin/standin_session.h"

#include <chrono>
#include <optional>

#include "standin/odbc_statement.h"
#include "standin/standin_data_set.h"
#include "standin/standin_dictionary.h"
#include "standin/standin_iterator.h"

namespace qor::standin {
namespace {

// The parameter block of ExecuteSql: null (or empty) for none, else exactly
// one number for the single '?'.
std::optional<double> ParameterOf(const Value& parameters) {
    if (parameters.isNull() || parameters.isEmpty()) return std::nullopt;
    if (!parameters.isArray()) throw HostFailure("ExecuteSql: the parameters are neither null nor an array");
    const ValueArray& block = parameters.asArray();
    if (block.elements.size() != 1)
        throw HostFailure("ExecuteSql: the stand-in binds exactly one parameter, got " +
                          std::to_string(block.elements.size()));
    if (!block.elements[0].isNumber()) throw HostFailure("ExecuteSql: the parameter is not a number");
    return block.elements[0].asDouble();
}

}  // namespace

StandinSession::StandinSession(StandinConfig config)
    : config_(std::move(config)), connection_(config_.FullConnectionString()) {}

std::shared_ptr<StandinSession> StandinSession::Connect(StandinConfig config) {
    return std::shared_ptr<StandinSession>(new StandinSession(std::move(config)));
}

std::shared_ptr<HostDataSet> StandinSession::OpenDataSet(const std::string& entity, const std::string&,
                                                         const std::string& filter, const std::string&) {
    const std::string sql = "select * from " + entity + (filter.empty() ? "" : " where " + filter);
    return StandinDataSet::Open(shared_from_this(), sql, /*raiseOnFailure=*/true);
}

std::shared_ptr<HostDataSet> StandinSession::OpenQuery(const std::string& selectText, const Value&) {
    return StandinDataSet::Open(shared_from_this(), selectText, /*raiseOnFailure=*/false);
}

std::shared_ptr<StandinDataSet> StandinSession::Query(const std::string& selectText) {
    return StandinDataSet::Open(shared_from_this(), selectText, /*raiseOnFailure=*/true);
}

std::shared_ptr<StandinDataSet> StandinSession::QueryWith(const std::string& selectText, int64_t parameter) {
    return StandinDataSet::OpenWith(shared_from_this(), selectText, parameter);
}

std::shared_ptr<HostDictionary> StandinSession::Dictionary() {
    return std::make_shared<StandinDictionary>(config_.valueLists);
}

std::shared_ptr<HostIterator> StandinSession::Selection() {
    return std::make_shared<StandinIterator>(shared_from_this(), /*ownsUnitOfWork=*/false, "");
}

int32_t StandinSession::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    outValue = 0;
    return Run(sql, parameters);
}

int32_t StandinSession::Run(const std::string& sql, const Value& parameters) {
    const std::optional<double> parameter = ParameterOf(parameters);
    const auto started = std::chrono::steady_clock::now();
    OdbcStatement statement(connection_);
    const bool ok = parameter ? statement.ExecuteWithDouble(sql, *parameter) : statement.ExecuteDirect(sql);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ++statementCount_;
    ++roundTrips_;

    StatementRecord record{sql, parameter.has_value(), parameter.value_or(0.0), 0, -1, "",
                           std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()};
    if (ok) {
        record.rowCount = statement.RowCount();
    } else {
        const OdbcDiagnostics why = statement.Diagnostics();
        record.status = why.nativeError != 0 ? why.nativeError : kStatusDriverFailure;
        record.error = why.text;
    }
    lastStatus_ = record.status;
    lastRowCount_ = record.rowCount;
    lastError_ = record.error;
    if (observer_) observer_(record);
    return record.status;
}

void StandinSession::NoteQuery(bool ok, const std::string& error, int64_t roundTrips) {
    ++statementCount_;
    roundTrips_ += roundTrips;
    lastError_ = ok ? "" : error;
}

void StandinSession::BeginUnitOfWork() {
    if (inUnit_) throw HostFailure("a unit of work is already open on this session");
    connection_.SetAutocommit(false);
    inUnit_ = true;
    ++roundTrips_;
}

void StandinSession::EndUnitOfWork(bool commit) {
    if (!inUnit_) return;
    // Autocommit comes back even when the end of the transaction fails, so
    // the session is never left inside a transaction nobody owns.
    inUnit_ = false;
    roundTrips_ += 2;
    try {
        connection_.EndTransaction(commit);
    } catch (...) {
        // Turning autocommit on would commit what a failed commit left behind.
        connection_.Abandon();
        connection_.SetAutocommit(true);
        throw;
    }
    connection_.SetAutocommit(true);
}

}  // namespace qor::standin
