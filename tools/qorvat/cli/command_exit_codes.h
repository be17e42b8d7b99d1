// Which exit codes each command of qorvat can give, by the constants the
// commands return: what each command's --help lists, and is held to.
#pragma once

#include <set>
#include <string>

namespace qor::qorvat {

// "plan", "run", "journal", "snapshot", "check", "plan undo", "run undo";
// an unknown name gives none.
std::set<int> ExitCodesOf(const std::string& command);

// Every command's codes together: what qorvat --help lists.
std::set<int> EveryExitCode();

}  // namespace qor::qorvat
