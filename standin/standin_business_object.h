// A business object of the stand-in: what a data set (or a locked set)
// belongs to. Its statements run on the session's connection, so the locked
// set's object runs them inside the unit of work.
#pragma once

#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::standin {

class StandinSession;

class StandinBusinessObject : public HostBusinessObject {
public:
    // originSql: the query of the data set the object came from; its locked set re-reads it.
    StandinBusinessObject(std::shared_ptr<StandinSession> session, std::string originSql, bool locked);

    int32_t ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) override;
    // Opens the unit of work (one transaction). Throws HostFailure when one is already open.
    std::shared_ptr<HostIterator> OpenLockedSet() override;
    std::shared_ptr<HostSession> Session() override;

    bool locked() const { return locked_; }

private:
    std::shared_ptr<StandinSession> session_;
    std::string originSql_;
    bool locked_;
};

}  // namespace qor::standin
