// Where the records of the runs go. A run that commits appends two: that it
// has begun, just before its commit, and its outcome once it has ended, so
// that writing them can never change the outcome and a run stopped between
// the two still leaves a trace. Both go to the place the first one took.
#pragma once

#include <string>
#include <vector>

namespace qor::journal {

// What the machine tells about a run's start.
struct Stamp {
    std::string localTime;  // ISO 8601 with the offset from UTC
    std::string user;
    std::string computer;
};

struct AppendResult {
    bool written = false;
    // Written: the one place that holds the record. Otherwise every place tried, in order.
    std::vector<std::string> places;
    // Not written: why each place refused it (the call and the system's text), beside places.
    std::vector<std::string> reasons;
};

class JournalPort {
public:
    virtual ~JournalPort() = default;
    virtual Stamp Now() = 0;
    // Appends the record text as one whole, never mixed with another writer's.
    virtual AppendResult Append(const std::string& recordText) = 0;
    // Appends to that one place (as Append named it when it took a record
    // of the same run) and to no other: a run's records are read together.
    virtual AppendResult AppendAt(const std::string& place, const std::string& recordText) = 0;
    // The places Append tries, in order: what the user is told when the
    // record failed before any of them was tried.
    virtual std::vector<std::string> Places() = 0;
    // A place that was set but that the journal will not try, each with its
    // reason, found as Append finds its places: for the record to say so.
    virtual std::vector<std::string> PassedOver() { return {}; }
};

}  // namespace qor::journal
