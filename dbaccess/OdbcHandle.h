#pragma once
// Owned ODBC handles and the one checked-call helper through which every ODBC call goes.

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace db {

// An ODBC handle of one type, freed on destruction (statements and connections are
// disconnected or closed by their owners first).
class OdbcHandle {
public:
    OdbcHandle() = default;
    OdbcHandle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
    OdbcHandle(OdbcHandle&& other) noexcept { swap(other); }
    OdbcHandle& operator=(OdbcHandle&& other) noexcept { OdbcHandle(std::move(other)).swap(*this); return *this; }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    ~OdbcHandle() { reset(); }

    void reset();
    SQLHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
    void swap(OdbcHandle& other) noexcept { std::swap(type_, other.type_); std::swap(handle_, other.handle_); }

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The process-wide ODBC environment (ODBC 3).
SQLHENV Environment();
OdbcHandle AllocHandle(SQLSMALLINT type, SQLHANDLE parent);

// All diagnostic records of a handle, "[SQLSTATE] message" joined by "; ", and the first SQLSTATE.
struct Diagnostics {
    std::string text;
    std::string firstState;
};
Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// Raises db::Error when rc is not a success: "<context>: <diagnostics>". Returns rc otherwise
// (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_NEED_DATA).
SQLRETURN Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context);

}  // namespace db
