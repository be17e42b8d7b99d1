// The one way the driver waits for another thread, window or process: it
// polls for the evidence of the state it wants, within a bound. A single
// read after a fixed pause is right on an idle machine and wrong on two
// loaded cores, where what takes 50 ms may take several seconds.
#pragma once

#include <chrono>
#include <thread>

namespace qor::win32::driver {

// The bound for what takes well under a second on an idle machine.
inline constexpr std::chrono::milliseconds kPatience{30000};

// Polls the condition every interval until it holds (true) or the bound has
// passed (false); the condition is asked once more at the bound, so that a
// state reached while the poller slept still counts.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds bound = kPatience,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(interval);
    }
    return true;
}

}  // namespace qor::win32::driver
