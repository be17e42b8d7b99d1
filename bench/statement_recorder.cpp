/*
 * Stands in for a locked object so that an engine procedure can be run without a database:
 * ExecuteSql appends each statement to a list in call order, and the session behind it answers
 * only simple questions about itself. Whatever would need real rows throws HostFailure, so a
 * procedure that reads data cannot be recorded. WithLiteralParameter later turns a recorded entry
 * into text that a client without bound parameters can run.
 */
#include "bench/statement_recorder.h"

#include <charconv>

namespace qor::tools {
namespace {

// The session behind the recorder: it knows its dialect and nothing else.
class RecorderSession : public HostSession {
public:
    explicit RecorderSession(int32_t databaseKind) : databaseKind_(databaseKind) {}
    int32_t SessionLevel() override { return 0; }
    int16_t IsAdmin() override { return 0; }
    int32_t DatabaseKind() override { return databaseKind_; }
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string&, const std::string&, const std::string&,
                                             const std::string&) override {
        throw HostFailure("the statement recorder opens no data sets");
    }
    std::shared_ptr<HostDataSet> OpenQuery(const std::string&, const Value&) override {
        throw HostFailure("the statement recorder runs no queries");
    }
    std::shared_ptr<HostDictionary> Dictionary() override {
        throw HostFailure("the statement recorder has no dictionary");
    }
    int32_t ExecuteSql(const std::string&, const Value&, int32_t&) override {
        throw HostFailure("the statement recorder records through its locked object only");
    }

private:
    int32_t databaseKind_;
};

}  // namespace

StatementRecorder::StatementRecorder(int32_t databaseKind)
    : session_(std::make_shared<RecorderSession>(databaseKind)) {}

// Parameters that are not an array, such as a null value, leave the statement recorded without
// one.
int32_t StatementRecorder::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    outValue = 0;
    RecordedStatement statement{sql, std::nullopt};
    if (parameters.isArray()) {
        const ValueArray& block = parameters.asArray();
        // A recorded statement has room for a single double, so a block of another size, or one
        // holding something other than a number, is refused before anything is recorded.
        if (block.elements.size() != 1 || !block.elements[0].isNumber())
            throw HostFailure("the statement recorder takes one number as the parameter");
        statement.parameter = block.elements[0].asDouble();
    }
    statements_.push_back(std::move(statement));
    return 0;
}

std::shared_ptr<HostIterator> StatementRecorder::OpenLockedSet() {
    throw HostFailure("the statement recorder is already the locked object");
}

std::string WithLiteralParameter(const RecordedStatement& statement) {
    if (!statement.parameter) return statement.sql;
    char digits[64];
    // to_chars ignores the locale, so the decimal sign is a point: 23.0 gives 23 and 0.5 gives
    // 0.5. The shortest form of a double fits well within the 64 characters.
    const auto end = std::to_chars(digits, digits + sizeof digits, *statement.parameter).ptr;
    std::string sql = statement.sql;
    const auto mark = sql.find('?');
    if (mark == std::string::npos) throw HostFailure("a parameter without a '?': " + sql);
    sql.replace(mark, 1, std::string(digits, end));
    return sql;
}

}  // namespace qor::tools
