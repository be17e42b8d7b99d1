// Brings the benchmark's server to rest between measurements.
#pragma once

#include <string>

namespace qor::tools {

// Writes every dirty page of the buffer pool to disk and waits for the purge
// to catch up, then puts the server's flushing settings back as they were.
// Without it the pages a reset (or the previous run) left dirty are flushed
// while a later run is timed, whenever the redo log fills, and that run pays
// for another's writes. Throws std::runtime_error when the server does not
// come to rest within two minutes.
void WaitForQuietServer(const std::string& socket);

}  // namespace qor::tools
