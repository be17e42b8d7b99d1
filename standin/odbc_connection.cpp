/*
 * Opens a database connection and controls its transactions. The constructor goes from environment
 * to connection handle to the connect call, and each step needs the one before. SetAutocommit
 * records the mode only after the driver accepts it, and the destructor relies on that record to
 * decide whether to roll back. MarkRunning and CancelRunning share one statement handle under a
 * mutex, which lets a second thread interrupt a call.
 */
#include "standin/odbc_connection.h"

#include "host/host_model.h"
#include "standin/odbc_diagnostics.h"

namespace qor::standin {

OdbcConnection::OdbcConnection(const std::string& connectionString)
    : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
    // The version must be chosen before a connection handle can be allocated under this
    // environment.
    SQLRETURN rc = SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        throw HostFailure("cannot select ODBC 3: " + ReadDiagnostics(SQL_HANDLE_ENV, env_.get()).text);
    dbc_ = OdbcHandle(SQL_HANDLE_DBC, env_.get());

    std::vector<SQLWCHAR> text = ToSqlWide(connectionString);
    std::vector<SQLWCHAR> completed(1024);
    SQLSMALLINT completedLength = 0;
    rc = SQLDriverConnectW(dbc_.get(), nullptr, text.data(), SQL_NTS, completed.data(),
                           static_cast<SQLSMALLINT>(completed.size()), &completedLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        throw HostFailure("cannot connect to the database: " + ReadDiagnostics(SQL_HANDLE_DBC, dbc_.get()).text);
    connected_ = true;
}

OdbcConnection::~OdbcConnection() {
    if (!connected_) return;
    // A transaction still open when the connection goes is abandoned, never committed.
    if (!autocommit_) Abandon();
    // A connection handle must be disconnected before it is freed. The members go after this body
    // in reverse order, dbc_ before env_, as ODBC requires.
    SQLDisconnect(dbc_.get());
}

void OdbcConnection::SetAutocommit(bool on) {
    const SQLRETURN rc =
        SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!SQL_SUCCEEDED(rc))
        throw HostFailure("cannot change the autocommit mode: " + ReadDiagnostics(SQL_HANDLE_DBC, dbc_.get()).text);
    autocommit_ = on;
}

// Leaves autocommit_ as it was: while it is off, the next statement starts another transaction.
void OdbcConnection::EndTransaction(bool commit) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc))
        throw HostFailure(std::string(commit ? "commit" : "rollback") +
                          " failed: " + ReadDiagnostics(SQL_HANDLE_DBC, dbc_.get()).text);
}

// The result is ignored because the destructor calls this and must not throw.
void OdbcConnection::Abandon() noexcept { SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK); }

void OdbcConnection::MarkRunning(SQLHSTMT stmt) const noexcept {
    const std::lock_guard<std::mutex> lock(runningGuard_);
    running_ = stmt;
}

void OdbcConnection::CancelRunning() const noexcept {
    // Under the guard, so the handle is not freed while the driver is asked.
    const std::lock_guard<std::mutex> lock(runningGuard_);
    if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
}

}  // namespace qor::standin
