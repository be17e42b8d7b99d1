/*
 * Converts between UTF-8 strings and the SQLWCHAR text that ODBC calls take and fill.
 */
#include "standin/odbc_api.h"

#include "standin/utf16.h"

namespace qor::standin {

std::vector<SQLWCHAR> ToSqlWide(std::string_view utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    std::vector<SQLWCHAR> buffer(wide.begin(), wide.end());
    // Lets callers pass SQL_NTS; anyone counting characters must subtract this unit.
    buffer.push_back(0);
    return buffer;
}

std::string FromSqlWide(const SQLWCHAR* text, std::size_t length) {
    std::u16string wide(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) wide[i] = static_cast<char16_t>(text[i]);
    return Utf16ToUtf8(wide);
}

// The limit is tested before the unit is read, so unterminated text is not overrun.
std::size_t SqlWideLength(const SQLWCHAR* text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}

}  // namespace qor::standin
