/*
 * Redraws one status line as statements finish and wipes it before other output follows. Each draw
 * starts with a carriage return, and the destructor wipes too, so that a run left by an exception
 * leaves no remains.
 */
#include "progress.h"

#include <cstdio>
#include <string>

namespace qor::companion {

Progress::Progress(std::ostream& out, bool enabled, std::size_t total)
    : out_(out), enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { Finish(); }

void Progress::StatementDone() {
    ++done_;
    if (!enabled_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds);
    // A run can stop early, and a count made beforehand can be short: never "5 of 4".
    const std::size_t total = total_ < done_ ? done_ : total_;
    out_ << "\rstatement " << done_ << " of " << total << ", " << elapsed << "   " << std::flush;
    shown_ = true;
}

void Progress::Finish() {
    // Makes a second call write nothing, such as the destructor's after an explicit Finish.
    if (!shown_) return;
    out_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace qor::companion
