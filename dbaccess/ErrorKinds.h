#pragma once
// Which errors of which server mean what: the one place that reads SQLSTATEs and native error
// codes, for every engine. The native codes of an error depend on who reported it, so each
// engine names its code family (the ODBC engine learns it from the driver at connect).

#include <string>

#include "dbaccess/Error.h"

namespace dbaccess {

// Whose native error codes a session reports.
enum class ErrorCodes {
    Generic,     // only the SQLSTATE is read
    Sqlite,      // SQLite result codes (the SQLite ODBC driver reports them too)
    MariaDb,     // MariaDB/MySQL server and client error numbers
    PostgreSql,  // PostgreSQL's own SQLSTATEs (its drivers' native numbers say nothing more)
    SqlServer,   // SQL Server's error numbers
};

ErrorKind KindOf(ErrorCodes codes, const std::string& sqlState, long nativeCode);

// Whether an error of a statement run inside a transaction took the whole transaction with it:
// SQLite rolls back on a full disk, an I/O error, no memory, a busy database or an interrupt;
// servers on a deadlock (SQLSTATE class 40) or a lost connection.
bool RollsBackTransaction(ErrorCodes codes, const Error& error);

// Whether an error ends a batch of rows instead of refusing rows of it, for every engine: the
// rows cannot be written again one by one, since later writes would fail the same way (a lost
// connection, a full or read-only database) or the transaction went with the error.
bool EndsBatch(const Error& error);

}  // namespace dbaccess
