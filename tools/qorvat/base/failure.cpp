#include "base/failure.h"

#include "base/exit_codes.h"
#include "base/file_problem.h"
#include "base/invocation.h"
#include "base/redaction.h"
#include "base/terminal_text.h"

namespace qor::qorvat {

std::string FailureText(std::string_view text, const std::vector<std::string>& secrets) {
    // The program's own line breaks stay (a hint on a line of its own); any
    // other control character a driver's message carries is escaped.
    const std::string hidden = RedactPasswords(text, secrets);
    std::string shown = "qorvat: ";
    for (std::size_t at = 0;;) {
        const std::size_t end = hidden.find('\n', at);
        shown += TerminalText(hidden.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        shown += "\n";
        at = end + 1;
    }
    return shown + "\n";
}

int ExitCodeOf(const std::exception& failure) {
    if (dynamic_cast<const UsageError*>(&failure)) return kExitUsage;
    if (dynamic_cast<const WriteFailed*>(&failure)) return kExitWriteFailed;
    return kExitHostFailure;
}

int Fail(std::ostream& err, const std::exception& failure, const std::vector<std::string>& secrets) {
    return Fail(err, ExitCodeOf(failure), failure.what(), secrets);
}

int Fail(std::ostream& err, int code, std::string_view text, const std::vector<std::string>& secrets) {
    err << FailureText(text, secrets) << std::flush;
    return code;
}

}  // namespace qor::qorvat
