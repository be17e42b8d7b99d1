/*
 * Gathers the records a driver left on a handle into one message. ReadDiagnostics asks for records
 * from 1 upwards until a call yields none, and keeps the state and native code of the first. It
 * has to run before another ODBC call on that handle, which would discard the records.
 */
#include "standin/odbc_diagnostics.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qor::standin {

OdbcDiagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    OdbcDiagnostics result;
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLWCHAR, 6> state{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state.data(), &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        // The length leaves out the terminator, so 1024 or more means the text was cut. A message
        // of 1500 characters is asked for again with room for 1501.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, state.data(), &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        const std::string sqlState = FromSqlWide(state.data(), SqlWideLength(state.data(), 5));
        // Some drivers give the length in bytes rather than in characters:
        // the text ends at its NUL, whatever the length says.
        const std::size_t given = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                        message.size() - 1);
        // A 20-character text reported as 40 still ends at its NUL. The cap of size less one keeps
        // the scan inside the buffer.
        const std::string text = FromSqlWide(message.data(), SqlWideLength(message.data(), given));
        if (record == 1) {
            result.nativeError = native;
            result.sqlState = sqlState;
        } else {
            result.text += "; ";
        }
        result.text += "[" + sqlState + "] (" + std::to_string(native) + ") " + text;
    }
    if (result.text.empty()) result.text = "no diagnostic from the driver";
    return result;
}

}  // namespace qor::standin
