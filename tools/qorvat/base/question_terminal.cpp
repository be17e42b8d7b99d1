/*
 * Chooses where text for a person goes by testing standard error first and opening the terminal
 * device only when that is redirected.
 */
#include "base/question_terminal.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qor::qorvat {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

std::ostream& QuestionOutput() {
    if (StderrIsTerminal()) return std::cerr;
#ifdef _WIN32
    static std::ofstream terminal("CONOUT$", std::ios::binary);
#else
    // Static, so one open serves later calls and the returned reference outlives this one.
    static std::ofstream terminal("/dev/tty", std::ios::binary);
#endif
    if (terminal.is_open()) return terminal;
    return std::cerr;
}

}  // namespace qor::qorvat
