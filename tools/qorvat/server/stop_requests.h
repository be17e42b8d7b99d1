// Ctrl+C and a stop from the system (SIGINT, SIGTERM; on Windows Ctrl+C,
// Ctrl+Break and the console closing) as requests to the running run rather
// than the end of the process: the run rolls back, its record is written,
// and the exit code says that it was stopped.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "base/exit_codes.h"

namespace qor::qorvat {

class StopRequests {
public:
    // From here on a request is only noted; the process no longer ends at one.
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // The exit code that the first request asks for; 0 while none came.
    int Requested() const { return requested_.load(); }
    // The request by its name, "SIGTERM"; empty while none came.
    const char* RequestName() const;

    // Called at a request, on a thread of its own, while it is set: the
    // running statement is asked to stop there, so that a statement that
    // waits for a lock does not hold the request up.
    void WhileRunning(std::function<void()> cancel);

    // What the platform's watcher calls.
    void Note(int exitCode);

private:
    std::atomic<int> requested_{0};
    std::mutex cancelGuard_;
    std::function<void()> cancel_;
#ifndef _WIN32
    std::atomic<bool> stopWatching_{false};
    std::thread watcher_;
#endif
};

}  // namespace qor::qorvat
