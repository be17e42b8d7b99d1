// One word for /bin/sh, whatever it holds: the tests build command lines
// from paths and SQL that may carry blanks and quotes.
#pragma once

#include <string>

namespace qor::testing {

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace qor::testing
