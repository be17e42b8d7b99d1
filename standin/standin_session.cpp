/*
 * Opens data sets, the dictionary and the selection, each holding what it needs from the session.
 * The data sets and the selection get a shared pointer to it, so the connection lives until the
 * last of them is gone. The ways to open a query differ mainly in whether a failure throws or is
 * kept in the data set.
 */
#include "standin/standin_session.h"

#include "standin/standin_business_object.h"
#include "standin/standin_data_set.h"
#include "standin/standin_dictionary.h"

namespace qor::standin {

StandinSession::StandinSession(StandinConfig config) : StandinSessionBase(std::move(config)) {}

std::shared_ptr<StandinSession> StandinSession::Connect(StandinConfig config) {
    // The constructor is private, which rules out make_shared. A shared pointer must own the
    // session before shared_from_this can work.
    return std::shared_ptr<StandinSession>(new StandinSession(std::move(config)));
}

std::shared_ptr<HostDataSet> StandinSession::OpenDataSet(const std::string& entity, const std::string&,
                                                         const std::string& filter, const std::string&) {
    // Both texts go in as they stand; an empty filter drops the where clause and selects every
    // row.
    const std::string sql = "select * from " + entity + (filter.empty() ? "" : " where " + filter);
    return StandinDataSet::Open(shared_from_this(), sql, /*raiseOnFailure=*/true);
}

std::shared_ptr<HostDataSet> StandinSession::OpenQuery(const std::string& selectText, const Value&) {
    return StandinDataSet::Open(shared_from_this(), selectText, /*raiseOnFailure=*/false);
}

std::shared_ptr<StandinDataSet> StandinSession::Query(const std::string& selectText) {
    return StandinDataSet::Open(shared_from_this(), selectText, /*raiseOnFailure=*/true);
}

std::shared_ptr<StandinDataSet> StandinSession::QueryWith(const std::string& selectText, int64_t parameter) {
    return StandinDataSet::OpenWith(shared_from_this(), selectText, parameter);
}

std::shared_ptr<HostDictionary> StandinSession::Dictionary() {
    return std::make_shared<StandinDictionary>(config().valueLists);
}

std::shared_ptr<HostIterator> StandinSession::Selection() {
    // Without a query or a unit, its AtEnd gives -1 and its CommitWork 1.
    return std::make_shared<StandinIterator>(shared_from_this(), /*ownsUnitOfWork=*/false, "");
}

}  // namespace qor::standin
