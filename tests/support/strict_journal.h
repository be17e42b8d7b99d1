// Every record of a journal through the strictest reader there is to hand:
// Python's json with NaN, Infinity and repeated keys refused, and every
// string checked for lone surrogates (strict_journal_check.py beside this
// file). The reader is not ours, so a fault of our own reader cannot hide
// a fault of our writer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qor::testing {

// What the strict reader says about the files, one line a fault; empty when
// every line of each is one whole record.
std::string StrictJournalFaults(const std::vector<std::filesystem::path>& journals);

}  // namespace qor::testing
