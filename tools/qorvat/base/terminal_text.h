// A text from outside (a driver's message, a host's category name, a record
// of the journal) as a terminal, or a file that one will show, may carry it.
#pragma once

#include <string>

namespace qor::qorvat {

// A line break as a blank (a CR dropped), so that a line stays one line, and
// every other control character escaped as \uXXXX, so that a text cannot move
// the cursor, ring the bell or turn the text around. A byte that is no part
// of a UTF-8 character becomes U+FFFD.
std::string TerminalText(const std::string& text);

}  // namespace qor::qorvat
