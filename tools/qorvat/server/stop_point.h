// Where a run that holds a unit of work looks for a request to stop. While
// the point is open, a request cancels the statement that runs when it
// comes, and the run's next look raises, so that the unit goes away unended
// and rolls back. A request that comes once the point is closed, the unit
// ended, stops nothing: the run ends as it was going to, a commit included.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "server/stop_requests.h"

namespace qor::qorvat {

class StopPoint {
public:
    StopPoint(StopRequests& stops, std::function<void()> cancelRunning) : stops_(stops) {
        stops_.WhileRunning(std::move(cancelRunning));
    }
    ~StopPoint() { Close(); }
    StopPoint(const StopPoint&) = delete;
    StopPoint& operator=(const StopPoint&) = delete;

    // Raises when a request came.
    void Here() {
        if (!stops_.Requested()) return;
        cutShort_ = true;
        throw std::runtime_error("stopped");
    }
    // After a failure: a statement that was cancelled may raise before the run looks.
    void Failed() {
        if (stops_.Requested()) cutShort_ = true;
    }
    void Close() { stops_.WhileRunning(nullptr); }

    bool CutShort() const { return cutShort_; }

private:
    StopRequests& stops_;
    bool cutShort_ = false;
};

// The record's detail of a stopped run, the request by its name; the rest
// says what became of the run.
inline std::string StoppedBy(const StopRequests& stops) { return std::string("stopped by ") + stops.RequestName(); }

}  // namespace qor::qorvat
