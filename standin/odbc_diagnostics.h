// What the driver says about the last call on a handle.
#pragma once

#include <cstdint>
#include <string>

#include "standin/odbc_api.h"

namespace qor::standin {

struct OdbcDiagnostics {
    int32_t nativeError = 0;  // of the first record
    std::string sqlState;     // of the first record
    std::string text;         // every record, "[state] (native) message", joined by "; "
};

OdbcDiagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

}  // namespace qor::standin
