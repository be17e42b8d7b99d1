// Drives a modal show from inside its own message loop: a thread timer of a
// message-only window runs one step per tick. The system delivers WM_TIMER
// only when no posted or input message is waiting, so every step sees the
// effects of the input the previous one sent.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "check_log.h"

namespace qor::win32::testing {

struct Step {
    std::string what;
    // True when done; false to be called again at the next tick (waiting).
    std::function<bool()> run;
};

class StepRunner {
public:
    // rescue ends the show when the steps are spent and the form is still up.
    StepRunner(CheckLog& log, std::string scenario, std::vector<Step> steps, std::function<bool()> stillShown,
               std::function<void()> rescue);
    ~StepRunner();
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    bool finished() const { return next_ >= steps_.size(); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Tick();

    CheckLog& log_;
    std::string scenario_;
    std::vector<Step> steps_;
    std::function<bool()> stillShown_;
    std::function<void()> rescue_;
    std::size_t next_ = 0;
    std::chrono::steady_clock::time_point stepStarted_ = std::chrono::steady_clock::now();
    HWND window_ = nullptr;
};

}  // namespace qor::win32::testing
