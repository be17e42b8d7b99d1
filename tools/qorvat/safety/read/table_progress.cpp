/*
 * Redraws one terminal line in place as the reads report their tables, and wipes it at the end.
 */
#include "safety/read/table_progress.h"

#include <cstdio>
#include <string>

#include "base/shown_number.h"

namespace qor::qorvat::safety {

// The function returned keeps a bare pointer to this object, so it must not be called once the
// object is gone.
ReadProgress TableProgress::Callback() {
    if (!enabled_) return {};
    return [this](const std::string& table, std::size_t number, std::size_t of, std::size_t rows) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds);
        out_ << "\r" << std::string(60, ' ') << "\rreading " << table << " (" << number << " of " << of << "), "
             << (rows ? Counted(rows, "row", "rows") + ", " : std::string()) << elapsed << std::flush;
        shown_ = true;
    };
}

void TableProgress::Finish() {
    // A second call, such as the destructor's, writes nothing.
    if (!shown_) return;
    out_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace qor::qorvat::safety
