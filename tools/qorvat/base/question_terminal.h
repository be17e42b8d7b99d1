// Where a person reads what a run will do and its question, and where the
// refusals, warnings and errors go: never standard output, which holds
// the results (the plan's statements, the journal's table, the JSON) and
// may well be a file while the person waits at the terminal.
#pragma once

#include <ostream>

namespace qor::qorvat {

bool StderrIsTerminal();

// Standard error when it is a terminal; else the terminal itself
// (/dev/tty, CONOUT$), so that `2>err.log` still shows the question;
// else standard error.
std::ostream& QuestionOutput();

}  // namespace qor::qorvat
