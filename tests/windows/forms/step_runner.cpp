/*
 * Walks a list of steps from a thread timer while a modal loop elsewhere on the thread dispatches
 * messages. The constructor ties a message-only window to the runner, each WM_TIMER reaches Tick
 * through Procedure, and Tick calls the current step until it reports done, throws or runs out of
 * time. Once the steps are spent, the same clock measures how long the show outlives them, and
 * rescue_ is called when that is too long.
 */
#include "step_runner.h"

#include <chrono>
#include <exception>

namespace qor::win32::testing {

namespace {

constexpr wchar_t kClassName[] = L"QorFormsTestSteps";
constexpr UINT kTickMs = 20;
// How long a waiting step may wait, or a show take to end after the last: a
// time, not a count of ticks, and one for two loaded cores, where what takes
// a tick on an idle machine may take seconds.
constexpr std::chrono::seconds kStepBound{30};

}  // namespace

StepRunner::StepRunner(CheckLog& log, std::string scenario, std::vector<Step> steps,
                       std::function<bool()> stillShown, std::function<void()> rescue)
    : log_(log), scenario_(std::move(scenario)), steps_(std::move(steps)), stillShown_(std::move(stillShown)),
      rescue_(std::move(rescue)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &StepRunner::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    SetTimer(window_, 1, kTickMs, nullptr);
}

StepRunner::~StepRunner() {
    if (!finished()) log_.Fail(scenario_ + ": all steps ran", "stopped before step '" + steps_[next_].what + "'");
    KillTimer(window_, 1);
    // Cleared before DestroyWindow, whose messages still pass through Procedure, so that none of
    // them finds a runner half destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK StepRunner::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The constructor's this arrives here as lpCreateParams; a message that comes earlier finds a
    // null pointer and takes the default handling.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* runner = reinterpret_cast<StepRunner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && runner) {
        runner->Tick();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void StepRunner::Tick() {
    const bool overdue = std::chrono::steady_clock::now() - stepStarted_ > kStepBound;
    if (finished()) {
        if (overdue && stillShown_()) {
            log_.Fail(scenario_ + ": the show ended", "the form was still shown after the last step");
            // Restarting the clock spaces the rescues: if the form stays up, the next comes after
            // another kStepBound, not at the next tick.
            stepStarted_ = std::chrono::steady_clock::now();
            rescue_();
        }
        return;
    }
    Step& step = steps_[next_];
    bool done = false;
    try {
        done = step.run();
    } catch (const std::exception& e) {
        log_.Fail(scenario_ + ": " + step.what, std::string("threw ") + e.what());
        done = true;
    }
    if (!done && overdue) {
        log_.Fail(scenario_ + ": " + step.what, "timed out");
        done = true;
    }
    if (done) {
        ++next_;
        stepStarted_ = std::chrono::steady_clock::now();
    }
}

}  // namespace qor::win32::testing
