// What a record says the run was given, as the journal shows it: the
// categories by the words the rest of the tool uses for them, the rates, the
// keys, the run an undo takes back.
#pragma once

#include <string>
#include <vector>

#include "json/json_value.h"

namespace qor::qorvat {

// "2025-03-01T22:14:05.120+02:00" as "2025-03-01 22:14:05", the time of the
// machine that ran it.
std::string ShownTime(const std::string& iso);

// A category's role as a record names it ("normalOldRatesTo") in words
// ("normal regime, the old-rates category"); one this code does not know
// stays as the record has it, escaped for the terminal.
std::string RoleWords(const std::string& role);

// A record's inputs as lines, where it has them (every record written by
// this code does; a record edited by hand may not, and still shows its run).
std::vector<std::string> InputsOf(const JsonValue& record);

}  // namespace qor::qorvat
