// One line per check, as the Windows tier counts them: "ok - name" or
// "not ok - name: detail".
#pragma once

#include <cstdio>
#include <string>

namespace qor::wintest {

class Checks {
public:
    void expect(bool passed, const std::string& name, const std::string& detail = {}) {
        if (passed) {
            std::printf("ok - %s\n", name.c_str());
        } else {
            ++failed_;
            std::printf("not ok - %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        }
        std::fflush(stdout);
    }
    int failed() const { return failed_; }

private:
    int failed_ = 0;
};

}  // namespace qor::wintest
