#include "journal/statement_recorders.h"

#include <chrono>
#include <exception>

namespace qor::journal {

std::optional<double> BoundRate(const Value& parameters) {
    if (!parameters.isArray()) return std::nullopt;
    const ValueArray& block = parameters.asArray();
    if (block.elements.size() != 1 || !block.elements.front().isNumber()) return std::nullopt;
    return block.elements.front().asDouble();
}

int32_t RecordStatement(std::vector<StatementRecord>& into, const std::string& sql, const Value& parameters,
                        const std::function<int32_t()>& execute) {
    StatementRecord statement;
    statement.sql = sql;
    statement.rate = BoundRate(parameters);
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    };
    try {
        const int32_t status = execute();
        statement.elapsedMs = elapsed();
        statement.status = status;
        into.push_back(std::move(statement));
        return status;
    } catch (const std::exception& failure) {
        statement.elapsedMs = elapsed();
        statement.error = failure.what();
        into.push_back(std::move(statement));
        throw;
    }
}

int32_t StatementRecordingObject::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    return RecordStatement(into_, sql, parameters, [&] { return real_->ExecuteSql(sql, parameters, outValue); });
}

int32_t StatementRecordingSession::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    return RecordStatement(into_, sql, parameters, [&] { return real_->ExecuteSql(sql, parameters, outValue); });
}

}  // namespace qor::journal
