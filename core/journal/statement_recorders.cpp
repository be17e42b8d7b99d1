/*
 * Notes each SQL statement in two halves around the forwarded host call: text and bound rate
 * before it, outcome and elapsed time after it. RecordStatement sets the order: construct a
 * PendingStatement, run the call, then Returned or Raised, which both end in Keep. The target
 * vector and the missed flag are held by reference, so they must outlive the recorders.
 */
#include "journal/statement_recorders.h"

#include <exception>

namespace qor::journal {

std::optional<double> BoundRate(const Value& parameters) {
    if (!parameters.isArray()) return std::nullopt;
    const ValueArray& block = parameters.asArray();
    if (block.elements.size() != 1 || !block.elements.front().isNumber()) return std::nullopt;
    return block.elements.front().asDouble();
}

PendingStatement::PendingStatement(const std::string& sql, const Value& parameters, StatementNotes notes) noexcept
    : notes_(notes), started_(std::chrono::steady_clock::now()) {
    try {
        statement_.emplace();
        statement_->sql = sql;
        statement_->rate = BoundRate(parameters);
    } catch (...) {
        statement_.reset();
        notes_.missed = true;
    }
}

void PendingStatement::Keep() noexcept {
    if (!statement_) return;
    // The cast drops fractions, so a call of 1.9 ms is noted as 1.
    statement_->elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
    try {
        notes_.statements.push_back(std::move(*statement_));
    } catch (...) {
        notes_.missed = true;
    }
    statement_.reset();
}

void PendingStatement::Returned(int32_t status) noexcept {
    if (statement_) statement_->status = status;
    Keep();
}

void PendingStatement::Raised() noexcept {
    if (statement_) {
        // Rethrows the host's exception just to read its text, so Raised must run inside
        // RecordStatement's catch block: with no exception active, a bare throw ends the program.
        // A failure of another type is kept without text.
        try {
            throw;
        } catch (const std::exception& failure) {
            try {
                statement_->error = failure.what();
            } catch (...) {
                notes_.missed = true;
            }
        } catch (...) {
        }
    }
    Keep();
}

int32_t StatementRecordingObject::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    return RecordStatement(notes_, sql, parameters, [&] { return real_->ExecuteSql(sql, parameters, outValue); });
}

int32_t StatementRecordingSession::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    return RecordStatement(notes_, sql, parameters, [&] { return real_->ExecuteSql(sql, parameters, outValue); });
}

}  // namespace qor::journal
