// One ODBC connection: its environment, its connection handle, and the
// transaction mode. A unit of work is autocommit off until the transaction ends.
#pragma once

#include <mutex>
#include <string>

#include "standin/odbc_handle.h"

namespace qor::standin {

class OdbcConnection {
public:
    // Throws HostFailure with the driver's message when the connection cannot be made.
    explicit OdbcConnection(const std::string& connectionString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    SQLHDBC handle() const { return dbc_.get(); }

    // Both throw HostFailure with the driver's message.
    void SetAutocommit(bool on);
    void EndTransaction(bool commit);
    // Rolls back whatever is open, whatever the driver answers.
    void Abandon() noexcept;

    // Asks the driver to stop the statement that runs on the connection now,
    // if one does; for another thread, while this one waits in the driver.
    void CancelRunning() const noexcept;
    // stmt runs on the connection (SQL_NULL_HSTMT: none does any more); the
    // statement handle says so around each execution.
    void MarkRunning(SQLHSTMT stmt) const noexcept;
    bool autocommit() const { return autocommit_; }

private:
    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
    bool autocommit_ = true;
    mutable std::mutex runningGuard_;
    mutable SQLHSTMT running_ = SQL_NULL_HSTMT;
};

}  // namespace qor::standin
