// A data set of the stand-in: the rows of one query, read at once when it
// is opened, with a current row that Fetch moves forward.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_model.h"
#include "standin/odbc_statement.h"

namespace qor::standin {

class StandinSession;

class StandinDataSet : public HostDataSet {
public:
    // raiseOnFailure: a failing query throws HostFailure; otherwise the data
    // set remembers the failure and its Fetch returns non-zero.
    static std::shared_ptr<StandinDataSet> Open(std::shared_ptr<StandinSession> session, std::string sql,
                                                bool raiseOnFailure);
    // The same with one whole number bound to the text's only '?'; a
    // failing query throws HostFailure.
    static std::shared_ptr<StandinDataSet> OpenWith(std::shared_ptr<StandinSession> session, std::string sql,
                                                    int64_t parameter);

    // The first call moves to the first row, each later one to the next.
    // 0 when the query ran, even when no row is left (AtEnd says so).
    int16_t Fetch() override;
    int16_t AtEnd(int32_t reserved) override;
    // Throws HostFailure without a current row or for a column out of range.
    Value FieldValue(int32_t column) override;
    std::shared_ptr<HostBusinessObject> BusinessObject() override;

    const std::string& sql() const { return sql_; }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const std::vector<std::vector<Value>>& rows() const { return rows_; }

    StandinDataSet(std::shared_ptr<StandinSession> session, std::string sql);

private:
    void Load(bool raiseOnFailure, std::optional<int64_t> parameter = std::nullopt);

    std::shared_ptr<StandinSession> session_;
    std::string sql_;
    bool ok_ = false;
    std::string error_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<Value>> rows_;
    // -1 before the first Fetch.
    std::ptrdiff_t current_ = -1;
};

}  // namespace qor::standin
