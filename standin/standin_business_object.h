// A business object of the stand-in, what a data set (or a locked set)
// belongs to, and the iterator, in one of two roles: the locked set of a unit
// of work that a business object opens (it ends the transaction with
// CommitWork or RollbackWork, and rolls it back if it goes away with the unit
// still open), or the selection of a host list (the configured keys and
// count; it owns no transaction). Each hands out the other, so they share a
// file. Their statements run on the session's connection, so the locked
// set's object runs them inside the unit of work.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host_model.h"
#include "standin/standin_rows.h"
#include "standin/standin_session_base.h"

namespace qor::standin {

class StandinBusinessObject : public HostBusinessObject {
public:
    // originSql: the query of the data set the object came from; its locked set re-reads it.
    StandinBusinessObject(std::shared_ptr<StandinSessionBase> session, std::string originSql, bool locked);

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    // Opens the unit of work (one transaction). Throws HostFailure when one is already open.
    std::shared_ptr<HostIterator> OpenLockedSet() override;
    std::shared_ptr<HostSession> Session() override;

    bool locked() const { return locked_; }

private:
    std::shared_ptr<StandinSessionBase> session_;
    std::string originSql_;
    bool locked_;
};

class StandinIterator : public HostIterator {
public:
    // rowsSql: the query whose rows the iterator walks; empty for none. A
    // locked set reads them inside its transaction.
    StandinIterator(std::shared_ptr<StandinSessionBase> session, bool ownsUnitOfWork, std::string rowsSql);
    ~StandinIterator() override;
    StandinIterator(const StandinIterator&) = delete;
    StandinIterator& operator=(const StandinIterator&) = delete;

    int16_t Fetch() override;
    int16_t AtEnd(int32_t reserved) override;
    Value FieldValue(int32_t column) override;
    // The locked set's object (locked) or a plain one.
    std::shared_ptr<HostBusinessObject> BusinessObject() override;

    int32_t SelectedCount() override;
    // -1 gives the configured keys and -1; any other argument 0.
    int16_t SelectedKeys(int32_t which, std::string& keys) override;
    // 0 when this locked set ended its open unit; 1 when it had none to end.
    int32_t CommitWork() override;
    int32_t RollbackWork() override;

private:
    int32_t End(bool commit);
    StandinRows& Rows();

    std::shared_ptr<StandinSessionBase> session_;
    bool ownsUnitOfWork_;
    bool unitOpen_;
    std::string rowsSql_;
    std::optional<StandinRows> rows_;
};

}  // namespace qor::standin
