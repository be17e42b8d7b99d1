// The records selected in the host's item list, as the host's iterator
// gives them to an add-in: their count and their keys joined by ",". The
// iterator walks no rows of its own and owns no unit of work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_model.h"

namespace qor::demo {

// "12,15" for {12, 15}; empty for none.
std::string JoinKeys(const std::vector<int64_t>& keys);

class ListSelection : public HostIterator {
public:
    ListSelection(std::shared_ptr<HostSession> session, std::vector<int64_t> keys);

    int16_t Fetch() override { return 0; }
    int16_t AtEnd(int32_t) override { return -1; }
    Value FieldValue(int32_t column) override;
    std::shared_ptr<HostBusinessObject> BusinessObject() override;

    int32_t SelectedCount() override { return static_cast<int32_t>(keys_.size()); }
    // Only -1, "all selected records", is answered.
    int16_t SelectedKeys(int32_t which, std::string& keys) override;
    int32_t CommitWork() override { return 1; }
    int32_t RollbackWork() override { return 1; }

private:
    std::shared_ptr<HostSession> session_;
    std::vector<int64_t> keys_;
};

}  // namespace qor::demo
