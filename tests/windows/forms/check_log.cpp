/*
 * Counts and prints the results of checks, flushing after each print so that lines already
 * reported survive a later crash, and handing the verdict back to the caller.
 */
#include "check_log.h"

#include <cstdio>

namespace qor::win32::testing {

bool CheckLog::Check(const std::string& name, bool passed, const std::string& detail) {
    if (passed) {
        ++passed_;
        std::printf("ok - %s\n", name.c_str());
    } else {
        ++failed_;
        std::printf("FAIL - %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
    return passed;
}

void CheckLog::PrintSummary() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    std::fflush(stdout);
}

}  // namespace qor::win32::testing
