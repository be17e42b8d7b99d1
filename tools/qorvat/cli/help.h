// The --help texts: the program's, and each sub-command's.
#pragma once

#include <string>

#include "base/invocation.h"

namespace qor::qorvat {

// The most specific text for the words given with --help.
std::string HelpText(const Invocation& invocation);
std::string JournalHelpText();
// The usage lines of the program, for a line that says nothing.
std::string UsageText();
// "qorvat 2.8.0.0": the version it shares with the add-in it comes with.
std::string VersionText();

}  // namespace qor::qorvat
