// The ODBC headers, and the SQLWCHAR text helpers every ODBC file uses. Only
// the wide calls are used: Wine's odbc32 implements no others.
#pragma once

#ifdef _WIN32
#include <windows.h>  // the ODBC headers of Windows need its types
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

namespace qor::standin {

static_assert(sizeof(SQLWCHAR) == 2, "the stand-in speaks UTF-16 to the driver");

// A NUL-terminated SQLWCHAR buffer holding the UTF-16 form of a UTF-8 text.
std::vector<SQLWCHAR> ToSqlWide(std::string_view utf8);
// length: count of SQLWCHAR units, not bytes.
std::string FromSqlWide(const SQLWCHAR* text, std::size_t length);
// The characters of text before its first NUL, at most limit of them: what a
// length that a driver gave in bytes rather than characters really holds.
std::size_t SqlWideLength(const SQLWCHAR* text, std::size_t limit);

}  // namespace qor::standin
