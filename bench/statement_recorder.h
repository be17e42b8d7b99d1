// A locked object that runs nothing: it keeps every statement the engine
// gives it, with its parameter, and answers 0. The benchmark hands the same
// statements, word for word, to the database's own command-line client.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_model.h"

namespace qor::tools {

struct RecordedStatement {
    std::string sql;
    std::optional<double> parameter;
};

class StatementRecorder : public HostBusinessObject {
public:
    explicit StatementRecorder(int32_t databaseKind);

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    // The recorder is already the locked object; it opens nothing.
    std::shared_ptr<HostIterator> OpenLockedSet() override;
    std::shared_ptr<HostSession> Session() override { return session_; }

    const std::vector<RecordedStatement>& statements() const { return statements_; }

private:
    std::shared_ptr<HostSession> session_;
    std::vector<RecordedStatement> statements_;
};

// The statement with its one '?' replaced by the parameter as an SQL literal
// in the shortest form that reads back as the same double.
std::string WithLiteralParameter(const RecordedStatement& statement);

}  // namespace qor::tools
