// A journal kept in memory: the records a run appended, or a journal that
// no place will take, to see the warning.
#pragma once

#include <string>
#include <vector>

#include "journal/journal_port.h"

namespace qor::testing {

class MemoryJournal : public journal::JournalPort {
public:
    std::vector<std::string> records;
    // True: every append fails, having tried these places.
    bool unwritable = false;
    std::vector<std::string> places{"C:\\Addin\\QorERPSwitchTAXCategory.log"};

    journal::Stamp Now() override { return {"2025-03-01T22:14:05.120+02:00", "admin", "ERP-SRV"}; }
    journal::AppendResult Append(const std::string& recordText) override {
        if (unwritable) return {false, places};
        records.push_back(recordText);
        return {true, {places.front()}};
    }
};

}  // namespace qor::testing
