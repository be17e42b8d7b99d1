#include "server/stop_requests.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#endif

namespace qor::qorvat {

void StopRequests::Note(int exitCode) {
    int none = 0;
    requested_.compare_exchange_strong(none, exitCode);
    const std::lock_guard<std::mutex> lock(cancelGuard_);
    if (cancel_) cancel_();
}

void StopRequests::WhileRunning(std::function<void()> cancel) {
    const std::lock_guard<std::mutex> lock(cancelGuard_);
    cancel_ = std::move(cancel);
}

const char* StopRequests::RequestName() const {
#ifdef _WIN32
    switch (Requested()) {
        case kExitInterrupted: return "Ctrl+C";
        case kExitTerminated: return "Ctrl+Break";
    }
#else
    switch (Requested()) {
        case kExitInterrupted: return "SIGINT";
        case kExitTerminated: return "SIGTERM";
    }
#endif
    return "";
}

#ifdef _WIN32

namespace {

// The console calls its handler with no context of its own: the one
// watcher of the process stands here while it lives.
std::atomic<StopRequests*> watching{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    StopRequests* const requests = watching.load();
    if (!requests) return FALSE;
    requests->Note(event == CTRL_C_EVENT ? kExitInterrupted : kExitTerminated);
    return TRUE;
}

}  // namespace

StopRequests::StopRequests() {
    watching.store(this);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequests::~StopRequests() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    watching.store(nullptr);
}

#else

namespace {

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

// The signals are blocked in every thread and taken by one watcher, so that
// no handler runs in the middle of a driver's call. They stay blocked after
// the watcher ends: a request that comes once the record is written has
// nothing left to stop, and the program ends as it was going to.
StopRequests::StopRequests() {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    watcher_ = std::thread([this] {
        const sigset_t waitedFor = StopSignals();
        while (!stopWatching_.load()) {
            const timespec tick{0, 100 * 1000 * 1000};
            const int signal = sigtimedwait(&waitedFor, nullptr, &tick);
            if (signal == SIGINT) Note(kExitInterrupted);
            else if (signal == SIGTERM) Note(kExitTerminated);
        }
    });
}

StopRequests::~StopRequests() {
    stopWatching_.store(true);
    watcher_.join();
}

#endif

}  // namespace qor::qorvat
