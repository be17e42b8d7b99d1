// A journal kept in memory: the records a run appended, or a journal that
// no place will take, to see the warning.
#pragma once

#include <functional>
#include <new>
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
    // Beside places: why each refused the record.
    std::vector<std::string> reasons;
    // True: the append itself raises this failure, as a journal out of memory would.
    bool raises = false;
    // The places set but not taken, with their reasons, as the record should note them.
    std::vector<std::string> passedOver;
    // True: telling them raises, as it would out of memory.
    bool passedOverRaises = false;

    journal::Stamp Now() override { return {"2025-03-01T22:14:05.120+02:00", "admin", "ERP-SRV"}; }
    journal::AppendResult Append(const std::string& recordText) override {
        if (raises) throw std::bad_alloc();
        journal::AppendResult result;
        if (unwritable || Refuses()) {
            result.places = places;
            result.reasons = reasons;
            return result;
        }
        records.push_back(recordText);
        placesTaken.push_back(places.front());
        result.written = true;
        result.places = {places.front()};
        return result;
    }
    // The place each record went to, beside records.
    std::vector<std::string> placesTaken;
    // The append (from 0, the probes none) that no place takes, as a journal
    // that another process holds just then; -1: none.
    int refusedAppend = -1;
    int appends = 0;
    // Called as each append comes, before it is taken: what the run had done by then.
    std::function<void()> onAppend;
    bool Refuses() {
        if (onAppend) onAppend();
        return appends++ == refusedAppend;
    }
    journal::AppendResult AppendAt(const std::string& place, const std::string& recordText) override {
        if (raises) throw std::bad_alloc();
        journal::AppendResult result;
        result.places = {place};
        if (unwritable || Refuses()) {
            result.reasons = {"locked"};
            return result;
        }
        records.push_back(recordText);
        placesTaken.push_back(place);
        result.written = true;
        return result;
    }
    std::vector<std::string> Places() override { return places; }
    std::vector<std::string> PassedOver() override {
        if (passedOverRaises) throw std::bad_alloc();
        return passedOver;
    }
};

}  // namespace qor::testing
