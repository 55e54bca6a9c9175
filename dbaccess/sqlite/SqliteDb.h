#pragma once
// The open SQLite database that a session, its cursors and its statements share. Every call
// that can fail is checked here, so an error carries SQLite's text, an SQLSTATE-like code and
// whether it took the open transaction with it. With autocommit off a transaction is kept
// open: it begins before the first statement after each commit or rollback, as ODBC does.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dbaccess/Error.h"

namespace dbaccess {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

class SqliteDb {
public:
    // Opens an existing database file for reading and writing; never creates one. A file that
    // is no database fails here too. A statement waits up to `lockWait` for a lock another
    // connection holds before it fails.
    SqliteDb(const std::string& path, std::chrono::milliseconds lockWait);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Prepares the one statement of `sql` (flags for sqlite3_prepare_v3); text after it is refused.
    StatementHandle prepare(const std::string& sql, unsigned flags);
    // Steps a statement: true when it holds a row, false at its end. An error resets the
    // statement and raises.
    bool step(sqlite3_stmt* stmt, const std::string& context);
    // Runs a statement to its end, then resets it and clears its values; returns the rows the
    // statement itself changed.
    std::int64_t runToEnd(sqlite3_stmt* stmt, const std::string& context);
    // The connection's last error, `rc` being the failed call's result; `transactionLost` when
    // the failure rolled back the transaction that was open.
    Error error(int rc, const std::string& context, bool transactionLost = false) const;

    void setAutoCommit(bool on);
    void endTransaction(bool commit);
    // Whether a transaction is open: SQLite ends one by itself on some errors.
    bool transactionOpen() const { return sqlite3_get_autocommit(db_) == 0; }
    // Makes the running statement of another thread end soon with SQLITE_INTERRUPT.
    void interrupt() { sqlite3_interrupt(db_); }

private:
    void ensureTransaction();
    void exec(const char* sql, const std::string& context);

    sqlite3* db_ = nullptr;
    bool autoCommit_ = true;
};

}  // namespace dbaccess
