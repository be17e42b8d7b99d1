// "statement i of n, elapsed" on one terminal line, rewritten in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>

namespace qor::companion {

class Progress {
public:
    // Shows nothing at all when enabled is false (output not a terminal).
    Progress(std::ostream& out, bool enabled, std::size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void StatementDone();
    // Clears the line, so that the report starts on a clean one.
    void Finish();

private:
    std::ostream& out_;
    bool enabled_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace qor::companion
