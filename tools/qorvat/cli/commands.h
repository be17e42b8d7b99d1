// qorvat's commands as one table, each with the word that names it, its
// parser, its help and its run, and the one failure policy around them all.
#pragma once

#include <ostream>

namespace qor::qorvat {

// The whole program on argv without its name: the usage, the version, a
// help, or a command's run. Whatever a command throws, and output that
// could not be written, ends as its message on err and its exit code.
int RunQorvat(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace qor::qorvat
