// Which of qorvat's commands a line is, as the program tells them apart, and
// the line read by that command's own parser: what the documentation's
// command lines are held to.
#pragma once

namespace qor::qorvat {

enum class CommandKind { Usage, Version, Journal, Snapshot, Check, Undo, Procedure };

// argv without the program name.
CommandKind KindOf(int argc, const char* const* argv);

// The line through its command's parser (--yes taken out for an undo, as the
// program takes it). Throws UsageError where the program would refuse it.
void ParseCommandLine(int argc, const char* const* argv);

}  // namespace qor::qorvat
