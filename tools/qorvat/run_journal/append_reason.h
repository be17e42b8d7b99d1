// Why an append to the journal failed, as the companion's messages say it.
#pragma once

#include <string>

#include "journal/journal_port.h"

namespace qor::qorvat {

// Why an append failed, as ": reason" after the place, or nothing when the
// writer gave no reason.
inline std::string AppendReason(const journal::AppendResult& result) {
    return result.reasons.empty() || result.reasons.front().empty() ? "" : ": " + result.reasons.front();
}

}  // namespace qor::qorvat
