// One owned ODBC handle: allocated from its parent, freed exactly once.
#pragma once

#include <utility>

#include "standin/odbc_api.h"

namespace qor::standin {

class OdbcHandle {
public:
    OdbcHandle() = default;
    // Allocates a handle of the given type (SQL_HANDLE_ENV, _DBC, _STMT)
    // under parent; throws HostFailure when the driver manager refuses.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~OdbcHandle() { reset(); }

    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    OdbcHandle(OdbcHandle&& other) noexcept
        : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        if (this != &other) {
            reset();
            type_ = other.type_;
            handle_ = std::exchange(other.handle_, SQLHANDLE{});
        }
        return *this;
    }

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    void reset();

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = nullptr;
};

}  // namespace qor::standin
