// A note on one statement of a run, kept among the record's messages: what
// a statement's figures alone leave unclear.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace qor::qorvat {

// What a statement's figures alone leave unclear, as a message of the
// record: "statement 3: 0 rows: ...", numbered from 1 as the journal shows
// them, so that a reader that knows nothing of it still shows it whole.
std::string StatementNoteMessage(std::size_t index, const std::string& note);
// The statement's number and the note of such a message; none for any other.
std::optional<std::pair<std::size_t, std::string>> StatementNoteOf(const std::string& message);

}  // namespace qor::qorvat
