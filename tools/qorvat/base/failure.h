// One way for every command of qorvat to fail: what it says on standard
// error and the exit code it gives, whichever command and wherever it failed.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qor::qorvat {

// "qorvat: " and the text, each line of it escaped for the terminal, with
// every password hidden: the attributes' in any case, and each of secrets
// (the passwords the line gave) where a text from outside echoes one bare.
std::string FailureText(std::string_view text, const std::vector<std::string>& secrets = {});

// The exit code of a failure that ended a command: a command line to mend
// (UsageError) 2, a file that could not be written (WriteFailed) 12, any
// other, a host's or a library's that nothing foresaw, 6.
int ExitCodeOf(const std::exception& failure);

// The failure's text to err; returns its exit code.
int Fail(std::ostream& err, const std::exception& failure, const std::vector<std::string>& secrets = {});

// The text to err; returns code: for a failure a command tells by its code.
int Fail(std::ostream& err, int code, std::string_view text, const std::vector<std::string>& secrets = {});

}  // namespace qor::qorvat
