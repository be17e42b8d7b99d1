/*
 * Stands in for the host when no database is used: statements go to the journal, and queries are
 * answered from a queue of prepared values. OpenDataSet builds a query text and hands it to
 * OpenQuery, which takes one answer off the queue per call whatever the text asks, so answers must
 * be queued in the order the queries are made. Statements run through a locked object end in the
 * session's own ExecuteSql, so both routes fill one journal.
 */
#include "procedure/offline_host.h"

namespace qor::qorvat {
namespace {

class OfflineDataSet : public HostDataSet {
public:
    explicit OfflineDataSet(std::optional<Value> row) : row_(std::move(row)) {}
    // The first Fetch moves to the one row, the next past it.
    int16_t Fetch() override {
        if (fetched_) row_.reset();
        fetched_ = true;
        return 0;
    }
    // Before the first Fetch this reports the end even when a row is held. With one row the
    // sequence is -1, Fetch, 0, Fetch, -1.
    int16_t AtEnd(int32_t) override { return fetched_ && row_ ? 0 : -1; }
    Value FieldValue(int32_t column) override {
        if (column != 0 || !row_) throw HostFailure("no such column");
        return *row_;
    }
    std::shared_ptr<HostBusinessObject> BusinessObject() override { return nullptr; }

private:
    std::optional<Value> row_;
    bool fetched_ = false;
};

class OfflineBusinessObject : public HostBusinessObject {
public:
    explicit OfflineBusinessObject(std::shared_ptr<OfflineSession> session) : session_(std::move(session)) {}
    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override {
        return session_->ExecuteSql(sql, parameters, outValue);
    }
    std::shared_ptr<HostIterator> OpenLockedSet() override { throw HostFailure("no units of work without a database"); }
    std::shared_ptr<HostSession> Session() override { return session_; }

private:
    std::shared_ptr<OfflineSession> session_;
};

}  // namespace

std::shared_ptr<HostDataSet> OfflineSession::OpenDataSet(const std::string& entity, const std::string&,
                                                         const std::string& filter, const std::string&) {
    return OpenQuery("select * from " + entity + " where " + filter, Value());
}

std::shared_ptr<HostDataSet> OfflineSession::OpenQuery(const std::string&, const Value&) {
    std::optional<Value> row;
    if (!answers_.empty()) {
        row = answers_.front();
        answers_.pop_front();
    }
    return std::make_shared<OfflineDataSet>(std::move(row));
}

int32_t OfflineSession::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    StatementEntry entry;
    entry.sql = sql;
    if (parameters.isArray()) {
        const ValueArray& block = parameters.asArray();
        // The journal entry has room for a single rate, so a block of none or several values is
        // refused before anything is recorded.
        if (block.elements.size() != 1) throw HostFailure("a parameter block holds one value");
        entry.rate = block.elements.front().asDouble();
    }
    outValue = 0;
    journal_.Add(std::move(entry));
    return 0;
}

std::shared_ptr<HostBusinessObject> OfflineSession::LockedObject() {
    // shared_from_this needs a session already owned by a shared_ptr; the object then shares that
    // ownership and keeps the session alive.
    return std::make_shared<OfflineBusinessObject>(shared_from_this());
}

}  // namespace qor::qorvat
