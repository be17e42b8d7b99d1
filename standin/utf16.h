// UTF-8 (the core's strings) to and from UTF-16 (what the wide ODBC calls
// take), written out by hand so that the same code serves unixODBC, where
// SQLWCHAR is an unsigned short, and Windows, where it is a wchar_t.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qor::standin {

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Malformed UTF-8 (a stray continuation byte, a truncated or overlong
// sequence, a surrogate code point) raises EncodingError.
std::u16string Utf8ToUtf16(std::string_view utf8);

// An unpaired surrogate raises EncodingError.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace qor::standin
