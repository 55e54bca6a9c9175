#pragma once
// What the statements and cursors of one ODBC connection share with their session: how the
// driver's errors are read (whose native codes it reports, and a connection the driver finds
// dead counts as lost whatever it reported), how parameters are bound, the query timeout to set
// on each statement, and the statement a call is running on, so that another thread can cancel it.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "dbaccess/ErrorKinds.h"
#include "dbaccess/odbc/Binding.h"
#include "dbaccess/odbc/DriverQuirks.h"
#include "dbaccess/odbc/OdbcCall.h"

namespace dbaccess {

class OdbcLink {
public:
    OdbcLink(SQLHDBC dbc, ErrorCodes codes, const DriverQuirks& quirks, std::chrono::seconds ioTimeout);

    // Check() with the driver's error codes.
    SQLRETURN check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context) const;
    // ErrorOf() with the driver's error codes.
    Error errorOf(const Diagnostics& diagnostics, const std::string& context) const;
    // Sets the statement attributes every statement of the connection gets.
    void setUp(SQLHSTMT stmt) const;
    BindStyle bindStyle() const { return bindStyle_; }

    // Marks a call on `stmt` as running while it lives: cancel() reaches that call.
    class Running {
    public:
        Running(OdbcLink& link, SQLHSTMT stmt);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        OdbcLink& link_;
    };
    // From another thread: cancels the running call, where the driver allows it.
    void cancel();

    // A bulk load the server refused leaves the connection unable to load again (FreeTDS).
    void spendBulkCopies() { bulkCopiesSpent_ = true; }
    bool bulkCopiesSpent() const { return bulkCopiesSpent_; }

private:
    bool connectionDead() const;

    SQLHDBC dbc_;
    ErrorCodes codes_;
    BindStyle bindStyle_;
    bool cancels_;
    std::chrono::seconds queryTimeout_;  // zero: none set
    std::mutex mutex_;
    SQLHSTMT running_ = nullptr;
    std::atomic<bool> bulkCopiesSpent_{false};
};

}  // namespace dbaccess
