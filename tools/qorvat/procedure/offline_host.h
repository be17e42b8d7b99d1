// A host without a database, for reviewing the statements of either dialect
// anywhere: every statement is recorded and succeeds, touching no row; each
// query answers with the next of the values it was given.
#pragma once

#include <deque>
#include <memory>

#include "host/host_model.h"
#include "procedure/statement_log.h"

namespace qor::qorvat {

class OfflineSession : public HostSession, public std::enable_shared_from_this<OfflineSession> {
public:
    OfflineSession(int32_t databaseKind, StatementLog& journal) : databaseKind_(databaseKind), journal_(journal) {}

    int32_t SessionLevel() override { return 503; }
    int16_t IsAdmin() override { return -1; }
    int32_t DatabaseKind() override { return databaseKind_; }
    std::shared_ptr<HostDataSet> OpenDataSet(const std::string& entity, const std::string& reserved1,
                                             const std::string& filter, const std::string& reserved2) override;
    std::shared_ptr<HostDataSet> OpenQuery(const std::string& selectText, const Value& reserved) override;
    std::shared_ptr<HostDictionary> Dictionary() override { return nullptr; }
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;

    // The answers of the next queries, in order; a query past them finds no row.
    void AnswerQueries(std::deque<Value> answers) { answers_ = std::move(answers); }
    // The object that statements of a unit of work run through.
    std::shared_ptr<HostBusinessObject> LockedObject();

private:
    int32_t databaseKind_;
    StatementLog& journal_;
    std::deque<Value> answers_;
};

}  // namespace qor::qorvat
