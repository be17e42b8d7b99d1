/*
 * Runs statements on the session's single connection, records their outcome and keeps the unit of
 * work. ExecuteSql and ExecuteBound check their parameters and then meet in Run, which reports an
 * SQL failure as a status instead of throwing. Queries run elsewhere and report through NoteQuery,
 * which changes the counts and the last error but neither the last status nor the row count. A
 * unit of work is the span in which autocommit is off.
 */
#include "standin/standin_session_base.h"

#include <chrono>
#include <optional>
#include <vector>

#include "standin/odbc_statement.h"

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

// connection_ is built from config_, so config_ must stay declared before it in the class.
StandinSessionBase::StandinSessionBase(StandinConfig config)
    : config_(std::move(config)), connection_(config_.FullConnectionString()) {}

int32_t StandinSessionBase::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    outValue = 0;
    const std::optional<double> parameter = ParameterOf(parameters);
    return Run(sql, parameter ? std::vector<Value>{Value(*parameter)} : std::vector<Value>{});
}

int32_t StandinSessionBase::ExecuteBound(const std::string& sql, const std::vector<Value>& parameters) {
    // All parameters are checked before anything runs, so a null among them throws with no
    // statement sent.
    for (const Value& v : parameters)
        if (!v.isNumber() && !v.isText()) throw HostFailure("ExecuteBound: a parameter is neither a number nor a text");
    return Run(sql, parameters);
}

int32_t StandinSessionBase::Run(const std::string& sql, const std::vector<Value>& bound) {
    // A rate statement's rate is its first parameter; texts bound after it name rows.
    std::optional<double> parameter;
    if (!bound.empty() && bound.front().isNumber()) parameter = bound.front().asDouble();
    const auto started = std::chrono::steady_clock::now();
    OdbcStatement statement(connection_);
    const bool ok = bound.empty() ? statement.ExecuteDirect(sql) : statement.ExecuteWithParameters(sql, bound);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ++statementCount_;
    ++roundTrips_;

    StatementRecord record{sql, parameter.has_value(), parameter.value_or(0.0), 0, -1, "",
                           std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()};
    if (ok) {
        record.rowCount = statement.RowCount();
    } else {
        const OdbcDiagnostics why = statement.Diagnostics();
        // A failure without a native code must not look like success, whose status is 0, so 0
        // becomes -1 here.
        record.status = why.nativeError != 0 ? why.nativeError : kStatusDriverFailure;
        record.error = why.text;
    }
    // Stored before the observer runs, so an observer that asks the session sees this statement's
    // outcome.
    lastStatus_ = record.status;
    lastRowCount_ = record.rowCount;
    lastError_ = record.error;
    if (observer_) observer_(record);
    return record.status;
}

void StandinSessionBase::NoteQuery(bool ok, const std::string& error, int64_t roundTrips) {
    ++statementCount_;
    roundTrips_ += roundTrips;
    lastError_ = ok ? "" : error;
}

void StandinSessionBase::BeginUnitOfWork() {
    if (inUnit_) throw HostFailure("a unit of work is already open on this session");
    // The flag is set only after the switch, so if that throws, the session does not count as
    // inside a unit.
    connection_.SetAutocommit(false);
    inUnit_ = true;
    ++roundTrips_;
}

void StandinSessionBase::EndUnitOfWork(bool commit) {
    if (!inUnit_) return;
    // Autocommit comes back even when the end of the transaction fails, so
    // the session is never left inside a transaction nobody owns.
    inUnit_ = false;
    // One for the end of the transaction and one for autocommit; with the one from
    // BeginUnitOfWork, a unit costs 3 round trips besides its statements.
    roundTrips_ += 2;
    try {
        connection_.EndTransaction(commit);
    } catch (...) {
        // Turning autocommit on would commit what a failed commit left behind.
        connection_.Abandon();
        connection_.SetAutocommit(true);
        // The caller still learns that the commit or rollback failed, though the session can begin
        // a new unit.
        throw;
    }
    connection_.SetAutocommit(true);
}

}  // namespace qor::standin
