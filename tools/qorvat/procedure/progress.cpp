/*
 * Keeps one terminal line up to date from two threads: the caller reports finished statements, and
 * a ticker redraws in between so the elapsed time moves on. Both draw under guard_, which also
 * covers the counters and the waiting flag. Finish stops and joins the ticker before it blanks the
 * line, and the destructor calls it again without harm.
 */
#include "procedure/progress.h"

#include <cstdio>
#include <string>

namespace qor::qorvat {
namespace {

constexpr auto kTick = std::chrono::milliseconds(200);
constexpr auto kAskAfter = std::chrono::seconds(1);

std::string Seconds(std::chrono::steady_clock::duration span) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(span).count());
    return text;
}

}  // namespace

Progress::Progress(std::ostream& out, bool enabled, std::size_t total, LockQuestion waits)
    : out_(out), enabled_(enabled), total_(total), waits_(std::move(waits)), start_(Clock::now()),
      statementStart_(start_) {
    if (enabled_) ticker_ = std::thread([this] { Tick(); });
}

Progress::~Progress() { Finish(); }

void Progress::Draw() {
    const Clock::time_point now = Clock::now();
    // The statement that runs now; once the last is done, the last. A run can
    // stop early, and a count made beforehand can be short: never "5 of 4".
    const std::size_t running = done_ < total_ ? done_ + 1 : done_;
    // The total grows with the count: with total_ 4 and five statements done, the line reads "5 of
    // 5".
    const std::size_t total = total_ < running ? running : total_;
    std::string line = "statement " + std::to_string(running) + " of " + std::to_string(total) + ", " + Seconds(now - start_);
    if (waiting_) line += ", waits for a lock (" + Seconds(now - statementStart_) + ")";
    out_ << "\r" << line << "   " << std::flush;
    shown_ = true;
}

void Progress::Tick() {
    std::unique_lock<std::mutex> lock(guard_);
    Clock::time_point asked = start_;
    while (!stopping_) {
        wake_.wait_for(lock, kTick);
        if (stopping_) break;
        const Clock::time_point now = Clock::now();
        if (waits_ && now - statementStart_ >= kAskAfter && now - asked >= kAskAfter) {
            const std::size_t statement = done_;
            // The question may take a while, so it is asked without the lock; otherwise
            // StatementDone would block until the answer came.
            lock.unlock();
            const bool waits = waits_();
            lock.lock();
            asked = Clock::now();
            // The answer is about the statement that ran when it was asked.
            if (statement == done_) waiting_ = waits;
        }
        if (!stopping_) Draw();
    }
}

void Progress::StatementDone() {
    const std::lock_guard<std::mutex> lock(guard_);
    ++done_;
    waiting_ = false;
    statementStart_ = Clock::now();
    if (enabled_) Draw();
}

void Progress::Finish() {
    {
        const std::lock_guard<std::mutex> lock(guard_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined after the lock is released, because the ticker needs guard_ to wake up and see
    // stopping_. From here on no other thread draws, so shown_ can be read without the lock.
    if (ticker_.joinable()) ticker_.join();
    if (!shown_) return;
    out_ << "\r" << std::string(80, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace qor::qorvat
