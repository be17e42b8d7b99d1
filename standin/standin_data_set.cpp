#include "standin/standin_data_set.h"

#include "standin/standin_business_object.h"
#include "standin/standin_session.h"

namespace qor::standin {

StandinDataSet::StandinDataSet(std::shared_ptr<StandinSession> session, std::string sql)
    : session_(std::move(session)), sql_(std::move(sql)) {}

std::shared_ptr<StandinDataSet> StandinDataSet::Open(std::shared_ptr<StandinSession> session, std::string sql,
                                                     bool raiseOnFailure) {
    auto dataSet = std::make_shared<StandinDataSet>(std::move(session), std::move(sql));
    dataSet->Load(raiseOnFailure);
    return dataSet;
}

std::shared_ptr<StandinDataSet> StandinDataSet::OpenWith(std::shared_ptr<StandinSession> session, std::string sql,
                                                         int64_t parameter) {
    auto dataSet = std::make_shared<StandinDataSet>(std::move(session), std::move(sql));
    dataSet->Load(/*raiseOnFailure=*/true, parameter);
    return dataSet;
}

void StandinDataSet::Load(bool raiseOnFailure, std::optional<int64_t> parameter) {
    OdbcStatement statement(session_->connection());
    if (!(parameter ? statement.ExecuteWithWholeNumber(sql_, *parameter) : statement.ExecuteDirect(sql_))) {
        error_ = statement.Diagnostics().text;
        session_->NoteQuery(false, error_, 1);
        if (raiseOnFailure) throw HostFailure("the query failed: " + error_ + " [" + sql_ + "]");
        return;
    }
    columns_ = statement.Columns();
    rows_ = statement.ReadAllRows(columns_);
    ok_ = true;
    session_->NoteQuery(true, "", 1 + static_cast<int64_t>(rows_.size()));
}

int16_t StandinDataSet::Fetch() {
    if (!ok_) return 1;
    if (current_ < static_cast<std::ptrdiff_t>(rows_.size())) ++current_;
    return 0;
}

int16_t StandinDataSet::AtEnd(int32_t) {
    return (current_ >= 0 && current_ < static_cast<std::ptrdiff_t>(rows_.size())) ? 0 : -1;
}

Value StandinDataSet::FieldValue(int32_t column) {
    if (AtEnd(0) != 0) throw HostFailure("FieldValue: the data set has no current row [" + sql_ + "]");
    const auto& row = rows_[static_cast<std::size_t>(current_)];
    if (column < 0 || static_cast<std::size_t>(column) >= row.size())
        throw HostFailure("FieldValue: no column " + std::to_string(column) + " [" + sql_ + "]");
    return row[static_cast<std::size_t>(column)];
}

std::shared_ptr<HostBusinessObject> StandinDataSet::BusinessObject() {
    return std::make_shared<StandinBusinessObject>(session_, sql_, /*locked=*/false);
}

}  // namespace qor::standin
