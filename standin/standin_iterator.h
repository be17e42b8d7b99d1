// An iterator of the stand-in, in one of two roles: the locked set of a
// unit of work (it ends the transaction with CommitWork or RollbackWork, and
// rolls it back if it goes away with the unit still open), or the selection
// of a host list (the configured keys and count; it owns no transaction).
#pragma once

#include <memory>
#include <string>

#include "host/host_model.h"

namespace qor::standin {

class StandinSession;
class StandinDataSet;

class StandinIterator : public HostIterator {
public:
    // rowsSql: the query whose rows the iterator walks; empty for none. A
    // locked set reads them inside its transaction.
    StandinIterator(std::shared_ptr<StandinSession> session, bool ownsUnitOfWork, std::string rowsSql);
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
    StandinDataSet& Rows();

    std::shared_ptr<StandinSession> session_;
    bool ownsUnitOfWork_;
    bool unitOpen_;
    std::string rowsSql_;
    std::shared_ptr<StandinDataSet> rows_;
};

}  // namespace qor::standin
