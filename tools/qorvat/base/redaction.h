// Keeping passwords out of everything the program writes: the connection
// string as it is shown and logged, and any text (a driver's message, a
// stray word of the command line) that might echo one back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor::qorvat {

// The connection string without its PWD= and PASSWORD= attributes (keys
// compared without regard to case, a braced value read to its closing brace,
// "}}" standing for one '}'); every other attribute stays as written.
std::string StripPasswords(const std::string& connection);

// What a journal record names as the place a run went to: the data source
// (DSN, else the server) and the database, "erp" or "db1/erp"; never the
// connection string, whose other attributes are no business of the journal.
std::string DataSourceOf(const std::string& connection);

// The password values a connection string carries, as the driver reads them.
std::vector<std::string> PasswordsIn(const std::string& connection);

// What every message, report and log record goes through before it is
// written. The value of each PWD= or PASSWORD= attribute (keys in any case,
// a braced value to its closing brace, any other value to the ';', quote or
// line end that closes it) becomes "***". So does each of secrets, the
// passwords the program was given, where it stands as a word of its own:
// pass them for a text from outside (a driver's message), where a password
// could stand bare. The program's own texts need none, so a password that is
// one letter or an everyday word leaves them as they were written.
std::string RedactPasswords(std::string_view text, const std::vector<std::string>& secrets = {});

// Only the second half of RedactPasswords: each of secrets, where it stands as
// a word of its own. For a text from outside that goes on into the report or
// the journal, which hide the attributes' passwords as they write it.
std::string HideSecrets(std::string_view text, const std::vector<std::string>& secrets);

}  // namespace qor::qorvat
