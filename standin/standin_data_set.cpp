/*
 * Runs a query to its end before the data set exists, then pairs the rows with the session that
 * read them. The shared session pointer keeps the connection alive as long as the data set, which
 * passes it and the query's text on to its business object.
 */
#include "standin/standin_data_set.h"

#include "standin/standin_business_object.h"

namespace qor::standin {

StandinDataSet::StandinDataSet(std::shared_ptr<StandinSessionBase> session, StandinRows rows)
    : session_(std::move(session)), rows_(std::move(rows)) {}

std::shared_ptr<StandinDataSet> StandinDataSet::Open(std::shared_ptr<StandinSessionBase> session, std::string sql,
                                                     bool raiseOnFailure) {
    // The read comes first because it needs the session, which the next line moves away.
    StandinRows rows = StandinRows::Read(*session, std::move(sql), raiseOnFailure);
    return std::make_shared<StandinDataSet>(std::move(session), std::move(rows));
}

std::shared_ptr<StandinDataSet> StandinDataSet::OpenWith(std::shared_ptr<StandinSessionBase> session, std::string sql,
                                                         int64_t parameter) {
    StandinRows rows = StandinRows::Read(*session, std::move(sql), /*raiseOnFailure=*/true, parameter);
    return std::make_shared<StandinDataSet>(std::move(session), std::move(rows));
}

std::shared_ptr<HostBusinessObject> StandinDataSet::BusinessObject() {
    return std::make_shared<StandinBusinessObject>(session_, rows_.sql(), /*locked=*/false);
}

}  // namespace qor::standin
