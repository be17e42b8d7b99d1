// Keeping passwords out of what is written down: the value of every PWD= or
// PASSWORD= attribute that a text carries (an error that echoes a connection
// string, a stray word of a command line) becomes "***".
#pragma once

#include <string>
#include <string_view>

namespace qor::journal {

// Keys in any case, blanks allowed around the '='. A key counts unless an
// ASCII letter, digit or '_' stands right before it (OLDPWD= is no key; a
// Greek letter or a typographic quote before it does not hide it). The whole
// value is hidden: a value in braces runs to its closing brace ("}}" stands
// for one '}'), one in double or single quotes to its matching quote (the
// quote twice stands for one), either of them never closed to the line end;
// any other value runs to the ';' or the line end, blanks and quotes in it
// included. An empty value hides nothing and is left as it is.
std::string ScrubPasswords(std::string_view text);

// True when text[at, at + length) is a word of its own: no letter (UTF-8
// ones included), digit or '_' right before or after it.
bool StandsAlone(std::string_view text, std::size_t at, std::size_t length);

}  // namespace qor::journal
