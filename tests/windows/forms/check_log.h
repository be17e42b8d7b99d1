// Every check prints one line, "ok - name" or "FAIL - name: detail"; the run
// ends with the count of both.
#pragma once

#include <string>

namespace qor::win32::testing {

class CheckLog {
public:
    bool Check(const std::string& name, bool passed, const std::string& detail = {});
    void Fail(const std::string& name, const std::string& detail) { Check(name, false, detail); }
    int passed() const { return passed_; }
    int failed() const { return failed_; }
    void PrintSummary() const;

private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace qor::win32::testing
