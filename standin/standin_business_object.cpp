#include "standin/standin_business_object.h"

#include "standin/standin_iterator.h"
#include "standin/standin_session.h"

namespace qor::standin {

StandinBusinessObject::StandinBusinessObject(std::shared_ptr<StandinSession> session, std::string originSql,
                                             bool locked)
    : session_(std::move(session)), originSql_(std::move(originSql)), locked_(locked) {}

int32_t StandinBusinessObject::ExecuteSql(const std::string& sql, const Value& parameters, int32_t& outValue) {
    return session_->ExecuteSql(sql, parameters, outValue);
}

std::shared_ptr<HostIterator> StandinBusinessObject::OpenLockedSet() {
    session_->BeginUnitOfWork();
    return std::make_shared<StandinIterator>(session_, /*ownsUnitOfWork=*/true, originSql_);
}

std::shared_ptr<HostSession> StandinBusinessObject::Session() { return session_; }

}  // namespace qor::standin
