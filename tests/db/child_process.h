// A program the test starts and may kill: its standard output comes back
// through a pipe, read a line at a time with a deadline, so that a child
// that hangs or dies early fails the test instead of holding it up. A child
// still running when the object goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qor::dbtest {

class ChildProcess {
public:
    // Starts program with the arguments (argv[0] is the program); throws
    // std::runtime_error when it cannot be started. withErrors: its standard
    // error comes through the same pipe, as 2>&1 sends it.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool withErrors = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the newline; nullopt when the
    // child closed its output or the deadline passed first.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

    // SIGKILL and wait; returns the wait status.
    int Kill();

    // Sends the signal, and nothing more.
    void Signal(int signal);
    // Its wait status once it has ended; nullopt when it still runs at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// Polls the condition every interval until it holds or the time is up.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout, std::chrono::milliseconds interval);

}  // namespace qor::dbtest

#include <thread>

namespace qor::dbtest {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout, std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

}  // namespace qor::dbtest
