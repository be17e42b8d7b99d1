// qorvat: the changeover procedures of the add-in from the command line, on
// the stand-in host. See qorvat --help.
#include <iostream>

#include "base/platform.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    qor::qorvat::PrepareConsole();
    return qor::qorvat::RunQorvat(argc - 1, argv + 1, std::cout, std::cerr);
}
