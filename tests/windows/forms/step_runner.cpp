/*
 * Runs a list of test steps while a form sits in its own modal loop. The constructor makes a
 * hidden message-only window with a timer; Procedure finds the runner again through the window's
 * user data and hands each WM_TIMER to Tick. Tick runs the current step, moves on when it is done,
 * failed or out of time, and after the last one watches that the show ends.
 */
#include "step_runner.h"

#include <exception>

namespace qor::win32::testing {

namespace {

constexpr wchar_t kClassName[] = L"QorFormsTestSteps";
constexpr UINT kTickMs = 20;
// About ten seconds for a waiting step, or for a show to end after the last.
constexpr int kMaxTicks = 500;

}  // namespace

StepRunner::StepRunner(CheckLog& log, std::string scenario, std::vector<Step> steps,
                       std::function<bool()> stillShown, std::function<void()> rescue)
    : log_(log), scenario_(std::move(scenario)), steps_(std::move(steps)), stillShown_(std::move(stillShown)),
      rescue_(std::move(rescue)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &StepRunner::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    // The result is not looked at: for a second runner in the same process the class is already
    // registered, and the window is created from that one.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    SetTimer(window_, 1, kTickMs, nullptr);
}

StepRunner::~StepRunner() {
    if (!finished()) log_.Fail(scenario_ + ": all steps ran", "stopped before step '" + steps_[next_].what + "'");
    KillTimer(window_, 1);
    // Detached before DestroyWindow, so that a message arriving during the teardown finds no
    // runner.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK StepRunner::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
    ++ticksOnStep_;
    if (finished()) {
        // The count was zeroed when the last step ended, so the form has 500 ticks of 20 ms to
        // close before rescue is called.
        if (ticksOnStep_ > kMaxTicks && stillShown_()) {
            log_.Fail(scenario_ + ": the show ended", "the form was still shown after the last step");
            ticksOnStep_ = 0;
            rescue_();
        }
        return;
    }
    Step& step = steps_[next_];
    bool done = false;
    // An exception must not leave through the window procedure into the system's message dispatch;
    // it becomes a failed check and the next step still runs.
    try {
        done = step.run();
    } catch (const std::exception& e) {
        log_.Fail(scenario_ + ": " + step.what, std::string("threw ") + e.what());
        done = true;
    }
    if (!done && ticksOnStep_ > kMaxTicks) {
        log_.Fail(scenario_ + ": " + step.what, "timed out");
        done = true;
    }
    if (done) {
        ++next_;
        ticksOnStep_ = 0;
    }
}

}  // namespace qor::win32::testing
