// Keeping passwords out of everything the program writes: the connection
// string as it is shown and logged, and any text (a driver's message) that
// might echo one back.
#pragma once

#include <string>
#include <vector>

namespace qor::companion {

// The connection string without its PWD= and PASSWORD= attributes (keys
// compared without regard to case, a braced value read to its closing brace,
// "}}" standing for one '}'); every other attribute stays as written.
std::string StripPasswords(const std::string& connection);

// The password values a connection string carries, as the driver reads them.
std::vector<std::string> PasswordsIn(const std::string& connection);

class Redactor {
public:
    void AddSecret(const std::string& secret);
    // text with every known secret replaced by "***".
    std::string Scrub(std::string text) const;

private:
    std::vector<std::string> secrets_;
};

}  // namespace qor::companion
