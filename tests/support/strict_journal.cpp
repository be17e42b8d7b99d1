/*
 * Runs one child process over all the journal paths, quoting each as a single shell word, and
 * returns whatever it prints.
 */
#include "support/strict_journal.h"

#include <cstdio>
#include <memory>

#include "support/shell_quote.h"

namespace qor::testing {

std::string StrictJournalFaults(const std::vector<std::filesystem::path>& journals) {
    std::string command = ShellQuote(QOR_PYTHON) + " " + ShellQuote(QOR_STRICT_JOURNAL_CHECK);
    for (const std::filesystem::path& journal : journals) command += " " + ShellQuote(journal.string());
    // With stderr folded in, an interpreter that fails to run also leaves text, so the result is
    // not empty.
    command += " 2>&1";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "the strict reader could not be started: " + command;
    std::string said;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) said.append(buffer, n);
    return said;
}

}  // namespace qor::testing
