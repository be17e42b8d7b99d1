// The database's own command-line client, run on a script: the benchmark's
// way to reset the data and its yardstick for the statements themselves.
#pragma once

#include <string>

namespace qor::tools {

// Runs `mariadb` in batch mode (no headers, tab-separated) on the socket with
// the script as its input; returns what it printed. Throws
// std::runtime_error when the client fails.
std::string RunClientScript(const std::string& socket, const std::string& script);

}  // namespace qor::tools
