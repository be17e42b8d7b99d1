// Keeping passwords out of what is written down: the value of every PWD= or
// PASSWORD= attribute that a text carries (an error that echoes a connection
// string, a stray word of a command line) becomes "***".
#pragma once

#include <string>
#include <string_view>

namespace qor::journal {

// Keys in any case and standing as words of their own (OLDPWD= is no key),
// blanks allowed around the '='; a braced value runs to its closing brace
// ("}}" stands for one '}'), any other value to the ';', quote or line end
// that closes it. An empty value hides nothing and is left as it is.
std::string ScrubPasswords(std::string_view text);

// True when text[at, at + length) is a word of its own: no letter (UTF-8
// ones included), digit or '_' right before or after it.
bool StandsAlone(std::string_view text, std::size_t at, std::size_t length);

}  // namespace qor::journal
