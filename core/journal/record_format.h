// The journal's one format: a run as one JSON object on one line, UTF-8
// with Greek as it is (Notepad shows it), ended by CR LF. Every field is
// always written, null where the run has no value for it, but the inputs'
// "snapshot", which only the companion's record of a snapshot has, the
// "id", which pairs a run's two records, and the outcome's fields, which a
// begun record goes without ("begun": true in their place). The statements and
// the key texts are written exactly as they were sent; every other text has
// the value of any PWD= or PASSWORD= attribute hidden (ScrubPasswords), once,
// before it is escaped.
#pragma once

#include <string>
#include <string_view>

#include "journal/run_record.h"

namespace qor::journal {

std::string FormatRecord(const RunRecord& record);

// text as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, bytes that are no UTF-8 replaced by U+FFFD; nothing
// else changed.
std::string JsonString(std::string_view text);

}  // namespace qor::journal
