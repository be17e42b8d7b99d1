// The journal's one format: a run as one JSON object on one line, UTF-8
// with Greek as it is (Notepad shows it), ended by CR LF. Every field is
// always written, null where the run has no value for it.
#pragma once

#include <string>
#include <string_view>

#include "journal/run_record.h"

namespace qor::journal {

std::string FormatRecord(const RunRecord& record);

// text as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, bytes that are no UTF-8 replaced by U+FFFD, and the
// value of any PWD= or PASSWORD= attribute replaced by *** (ScrubPasswords).
std::string JsonString(std::string_view text);

}  // namespace qor::journal
