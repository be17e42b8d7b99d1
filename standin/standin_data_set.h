// A data set of the stand-in: the rows of one query, read at once when it
// is opened, with a current row that Fetch moves forward, and the business
// object it belongs to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_model.h"
#include "standin/standin_rows.h"
#include "standin/standin_session_base.h"

namespace qor::standin {

class StandinDataSet : public HostDataSet {
public:
    // raiseOnFailure: a failing query throws HostFailure; otherwise the data
    // set remembers the failure and its Fetch returns non-zero.
    static std::shared_ptr<StandinDataSet> Open(std::shared_ptr<StandinSessionBase> session, std::string sql,
                                                bool raiseOnFailure);
    // The same with one whole number bound to the text's only '?'; a
    // failing query throws HostFailure.
    static std::shared_ptr<StandinDataSet> OpenWith(std::shared_ptr<StandinSessionBase> session, std::string sql,
                                                    int64_t parameter);

    // The first call moves to the first row, each later one to the next.
    // 0 when the query ran, even when no row is left (AtEnd says so).
    int16_t Fetch() override { return rows_.Fetch(); }
    int16_t AtEnd(int32_t) override { return rows_.AtEnd(); }
    // Throws HostFailure without a current row or for a column out of range.
    Value FieldValue(int32_t column) override { return rows_.FieldValue(column); }
    std::shared_ptr<HostBusinessObject> BusinessObject() override;

    const std::string& sql() const { return rows_.sql(); }
    bool ok() const { return rows_.ok(); }
    const std::string& error() const { return rows_.error(); }
    const std::vector<ColumnInfo>& columns() const { return rows_.columns(); }
    const std::vector<std::vector<Value>>& rows() const { return rows_.rows(); }

    StandinDataSet(std::shared_ptr<StandinSessionBase> session, StandinRows rows);

private:
    std::shared_ptr<StandinSessionBase> session_;
    StandinRows rows_;
};

}  // namespace qor::standin
