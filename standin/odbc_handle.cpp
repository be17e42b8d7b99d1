/*
 * Allocates an ODBC handle under its parent and frees it, turning a refusal into a HostFailure.
 */
#include "standin/odbc_handle.h"

#include "host/host_model.h"
#include "standin/odbc_diagnostics.h"

namespace qor::standin {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!SQL_SUCCEEDED(rc)) {
        handle_ = SQL_NULL_HANDLE;
        // A failed allocation leaves no handle to question, so the reason is read from the parent.
        // An environment has none, which 0 marks.
        const SQLSMALLINT parentType = type == SQL_HANDLE_ENV   ? SQLSMALLINT{0}
                                       : type == SQL_HANDLE_DBC ? SQLSMALLINT{SQL_HANDLE_ENV}
                                                                : SQLSMALLINT{SQL_HANDLE_DBC};
        const std::string why =
            parentType == 0 ? std::string("no ODBC environment") : ReadDiagnostics(parentType, parent).text;
        throw HostFailure("cannot allocate an ODBC handle: " + why);
    }
}

// Clearing the handle makes a second call, such as the destructor's, do nothing.
void OdbcHandle::reset() {
    if (handle_ != SQL_NULL_HANDLE) {
        SQLFreeHandle(type_, handle_);
        handle_ = SQL_NULL_HANDLE;
    }
}

}  // namespace qor::standin
