// The --help texts: the program's, and each sub-command's.
#pragma once

#include <string>

#include "invocation.h"

namespace qor::companion {

// The most specific text for the words given with --help.
std::string HelpText(const Invocation& invocation);
std::string JournalHelpText();

}  // namespace qor::companion
