/*
 * Walks the rows of an SQL text over a shared session and ties a unit of work to the iterator's
 * life. OpenLockedSet begins the unit and gives it to a new iterator, whose CommitWork or
 * RollbackWork ends it. If neither was called, the destructor rolls it back. The query runs only
 * when the rows are first needed.
 */
#include "standin/standin_business_object.h"

namespace qor::standin {

StandinBusinessObject::StandinBusinessObject(std::shared_ptr<StandinSessionBase> session, std::string originSql,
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

// ownsUnitOfWork_ keeps what was given, while unitOpen_ turns false once the unit has ended.
StandinIterator::StandinIterator(std::shared_ptr<StandinSessionBase> session, bool ownsUnitOfWork, std::string rowsSql)
    : session_(std::move(session)), ownsUnitOfWork_(ownsUnitOfWork), unitOpen_(ownsUnitOfWork),
      rowsSql_(std::move(rowsSql)) {}

StandinIterator::~StandinIterator() {
    if (!unitOpen_) return;
    try {
        session_->EndUnitOfWork(false);
    } catch (...) {
        // Nobody is left to tell; the connection rolls back when it closes.
    }
}

// The first call runs the query and later ones reuse its rows. If the read throws, rows_ stays
// unset and the next call tries again.
StandinRows& StandinIterator::Rows() {
    if (!rows_) {
        rows_ = rowsSql_.empty() ? StandinRows() : StandinRows::Read(*session_, rowsSql_, /*raiseOnFailure=*/true);
    }
    return *rows_;
}

int16_t StandinIterator::Fetch() {
    if (rowsSql_.empty()) return 0;  // no rows to walk: read, and at the end
    return Rows().Fetch();
}

// -1 means true here; an empty text is at its end without a query.
int16_t StandinIterator::AtEnd(int32_t) {
    if (rowsSql_.empty()) return -1;
    return Rows().AtEnd();
}

Value StandinIterator::FieldValue(int32_t column) { return Rows().FieldValue(column); }

std::shared_ptr<HostBusinessObject> StandinIterator::BusinessObject() {
    return std::make_shared<StandinBusinessObject>(session_, rowsSql_, /*locked=*/ownsUnitOfWork_);
}

int32_t StandinIterator::SelectedCount() { return session_->config().selectedCount; }

// Only -1 is answered with the configured keys. Any other value returns 0 and leaves keys
// untouched.
int16_t StandinIterator::SelectedKeys(int32_t which, std::string& keys) {
    if (which != -1) return 0;
    keys = session_->config().selectedKeys;
    return -1;
}

// The flag drops before the session is called, so if that throws, the destructor does not end the
// unit again. A second CommitWork returns 1.
int32_t StandinIterator::End(bool commit) {
    if (!unitOpen_) return 1;
    unitOpen_ = false;
    session_->EndUnitOfWork(commit);
    return 0;
}

int32_t StandinIterator::CommitWork() { return End(true); }
int32_t StandinIterator::RollbackWork() { return End(false); }

}  // namespace qor::standin
