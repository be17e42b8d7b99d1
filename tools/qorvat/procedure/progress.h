// "statement i of n, elapsed" on one terminal line, rewritten in place: after
// each statement, and while one runs, so that a statement that waits shows
// its time going on, and says that it waits where the server can tell.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

namespace qor::qorvat {

class Progress {
public:
    // Whether the running statement waits for a lock, as the server says;
    // asked at most once a second once a statement has run a second.
    using LockQuestion = std::function<bool()>;

    // Shows nothing at all when enabled is false (output not a terminal).
    Progress(std::ostream& out, bool enabled, std::size_t total, LockQuestion waits = {});
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void StatementDone();
    // Clears the line, so that the report starts on a clean one.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    void Draw();  // with guard_ held
    void Tick();

    std::ostream& out_;
    bool enabled_;
    std::size_t total_;
    LockQuestion waits_;
    std::size_t done_ = 0;
    bool shown_ = false;
    bool waiting_ = false;
    bool stopping_ = false;
    Clock::time_point start_;
    Clock::time_point statementStart_;
    std::mutex guard_;
    std::condition_variable wake_;
    std::thread ticker_;
};

}  // namespace qor::qorvat
