/*
 * Runs the scripted steps on their own thread and gathers the results. The host's thread queues
 * each procedure's outcome, and the steps' thread takes them out in order. One mutex guards both
 * that queue and the log.
 */
#include "walkthrough.h"

#include <cstdio>
#include <filesystem>

#include "host_adapters/wide_text.h"

namespace qor::demo {

Walkthrough::Walkthrough(HWND host, std::wstring shots)
    : host_(host), shots_(shots), driver_(shots), log_(std::filesystem::path(shots + L"\\walkthrough.log"), std::ios::trunc) {}

Walkthrough::~Walkthrough() {
    if (thread_.joinable()) thread_.join();
}

void Walkthrough::Start() { thread_ = std::thread([this] { Run(); }); }

void Walkthrough::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_ << line << '\n';
    log_.flush();
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool Walkthrough::Check(bool passed, const std::string& step) {
    Log((passed ? "ok - " : "not ok - ") + step);
    if (!passed) failed_ = true;
    return passed;
}

void Walkthrough::ProcedureDone(Procedure procedure, const CallOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_.emplace_back(procedure, outcome);
    changed_.notify_all();
}

bool Walkthrough::WaitForProcedure(Procedure procedure, const std::string& step) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Testing the queue, not just the signal, also finds an outcome that arrived before the wait
    // began.
    if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return !outcomes_.empty(); })) {
        lock.unlock();
        return Check(false, step + ": the procedure did not end");
    }
    const auto [which, outcome] = outcomes_.front();
    outcomes_.pop_front();
    // The lock must be released before Check, because Log takes the same mutex and a second lock
    // by this thread would deadlock.
    lock.unlock();
    const std::string method = win32::WideToUtf8(EntryMethodOf(procedure));
    if (which != procedure) return Check(false, step + ": another procedure ended");
    if (!outcome.ok) return Check(false, step + ": " + method + " failed: " + outcome.failure);
    return Check(outcome.result == 0, step + ": " + method + " returned " + std::to_string(outcome.result));
}

void Walkthrough::Run() {
    bool completed = false;
    try {
        completed = RunWalkthroughSteps(*this);
    } catch (const std::exception& e) {
        Check(false, std::string("the walk-through stopped: ") + e.what());
    }
    if (!completed) {
        // A dialog may still be up and waiting for a user: take the picture, then end the process.
        driver_.Screenshot(L"99-where-it-stopped", nullptr);
        Log("the walk-through did not reach its end");
        std::fflush(stdout);
        // The host's thread may still sit in a dialog, so the process is ended from here with code
        // 1; no destructors of this object run.
        ExitProcess(1);
    }
    PostMessageW(host_, WM_CLOSE, 0, 0);
}

bool Walkthrough::Finish() {
    if (thread_.joinable()) thread_.join();
    // Read after the join. A walk-through that reached its end still gives false if any single
    // check failed.
    return !failed_;
}

}  // namespace qor::demo
