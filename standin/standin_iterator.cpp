/*
 * Walks a query's rows, which are read only when first asked for, and ends the unit of work if it
 * owns one. The constructor opens no transaction: with ownsUnitOfWork set, the session's unit must
 * already have been begun. Commit, rollback and the destructor share unitOpen_, so the unit is
 * ended at most once from here.
 */
#include "standin/standin_iterator.h"

#include "standin/standin_business_object.h"
#include "standin/standin_data_set.h"
#include "standin/standin_session.h"

namespace qor::standin {

StandinIterator::StandinIterator(std::shared_ptr<StandinSession> session, bool ownsUnitOfWork, std::string rowsSql)
    : session_(std::move(session)), ownsUnitOfWork_(ownsUnitOfWork), unitOpen_(ownsUnitOfWork),
      rowsSql_(std::move(rowsSql)) {}

StandinIterator::~StandinIterator() {
    if (!unitOpen_) return;
    // An exception leaving a destructor would terminate the program.
    try {
        session_->EndUnitOfWork(false);
    } catch (...) {
        // Nobody is left to tell; the connection rolls back when it closes.
    }
}

StandinDataSet& StandinIterator::Rows() {
    // If the query throws, rows_ stays empty and the next call runs it again.
    if (!rows_) {
        rows_ = rowsSql_.empty() ? std::make_shared<StandinDataSet>(session_, "")
                                 : StandinDataSet::Open(session_, rowsSql_, /*raiseOnFailure=*/true);
    }
    return *rows_;
}

int16_t StandinIterator::Fetch() {
    if (rowsSql_.empty()) return 0;  // no rows to walk: read, and at the end
    return Rows().Fetch();
}

int16_t StandinIterator::AtEnd(int32_t reserved) {
    if (rowsSql_.empty()) return -1;
    return Rows().AtEnd(reserved);
}

Value StandinIterator::FieldValue(int32_t column) { return Rows().FieldValue(column); }

std::shared_ptr<HostBusinessObject> StandinIterator::BusinessObject() {
    return std::make_shared<StandinBusinessObject>(session_, rowsSql_, /*locked=*/ownsUnitOfWork_);
}

int32_t StandinIterator::SelectedCount() { return session_->config().selectedCount; }

int16_t StandinIterator::SelectedKeys(int32_t which, std::string& keys) {
    if (which != -1) return 0;
    keys = session_->config().selectedKeys;
    return -1;
}

int32_t StandinIterator::End(bool commit) {
    if (!unitOpen_) return 1;
    // Cleared before the call, so that when ending the unit throws, the destructor does not try a
    // second time. A later CommitWork or RollbackWork then returns 1.
    unitOpen_ = false;
    session_->EndUnitOfWork(commit);
    return 0;
}

int32_t StandinIterator::CommitWork() { return End(true); }
int32_t StandinIterator::RollbackWork() { return End(false); }

}  // namespace qor::standin
