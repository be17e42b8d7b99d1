// Where the records of the runs go. A run that commits appends two: that it
// has begun, just before its commit, and its outcome once it has ended, so
// that writing them can never change the outcome and a run stopped between
// the two still leaves a trace. Both go to the place the first one took.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qor::journal {

// What the machine tells about a run's start.
struct Stamp {
    std::string localTime;  // ISO 8601 with the offset from UTC
    std::string user;
    std::string computer;
};

// Why a place did not take a record.
enum class PlaceFailure {
    Held,      // another process held the file (its lock, or a share mode) past the bound
    Denied,    // the file is there and this runner may not append to it
    NotFound,  // no journal there, and none could be made (no such folder, or none writable)
    Refused,   // the file is there but is no journal to trust: not a disk file, or rights too wide
    Failed,    // anything else: a write that failed, say
};

// The record's word for a failure: "held", "denied", "not found", "refused", "failed".
const char* PlaceFailureName(PlaceFailure failure);

// A place tried before the one that took the record, and why it did not.
struct DivertedFrom {
    std::string place;
    PlaceFailure why = PlaceFailure::Failed;
    std::string detail;  // the call and the system's text
};

// What a record says of the journal's places when it is appended: those set
// but never tried, and those tried before the place it lands in. Each append
// has its own, so that every record says how it got where it is.
struct PlaceNotes {
    std::vector<std::string> passedOver;
    std::vector<DivertedFrom> divertedFrom;
};

// The record's text as it is about to be appended, with the notes so far.
using RecordFor = std::function<std::string(const PlaceNotes& notes)>;

struct AppendResult {
    bool written = false;
    // Written: the one place that holds the record. Otherwise every place tried, in order.
    std::vector<std::string> places;
    // Not written: why each place refused it (the call and the system's text), beside places.
    std::vector<std::string> reasons;
    // Written: the places tried before the one that took it, as its record names them.
    std::vector<DivertedFrom> divertedFrom;
    // Written elsewhere than where it was meant to go, so that the user is told:
    // not where the places before failed only by design (a DLL copied by
    // hand, whose private journal is its place).
    bool divertedNotice = false;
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
    // Appends the record that record() writes for the notes of each place
    // it is tried in: the places are found once for the whole append.
    virtual AppendResult AppendRecord(const RecordFor& record) {
        PlaceNotes notes;
        try {
            notes.passedOver = PassedOver();
        } catch (...) {
            // The record still goes to a place that takes it, without the note.
            notes.passedOver.clear();
        }
        return Append(record(notes));
    }
};

}  // namespace qor::journal
