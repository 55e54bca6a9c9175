#pragma once
// SQL Server, reached through FreeTDS: what its error numbers mean, whether a transaction
// survived an error (it keeps it after most refused statements, and ends it on a deadlock and
// some severe errors: @@TRANCOUNT tells which), and which database a session reached.

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Error.h"

namespace dbaccess {

class Session;

// The server's error numbers the layer tells apart (the refused statements, a duplicate key,
// a NULL into NOT NULL, a value too long, keep their SQLSTATE class 23 or 22).
namespace sqlserver_errors {
constexpr long kPermissionDenied = 229;     // no INSERT permission on the table
constexpr long kFilegroupFull = 1105;       // the database cannot grow
constexpr long kLockRequestTimeout = 1222;  // a lock held by another session
constexpr long kReadOnlyDatabase = 3906;    // the database is read-only
constexpr long kLogFull = 9002;             // the transaction log is full
}  // namespace sqlserver_errors

ErrorKind SqlServerErrorKind(long code);

// Whether the session still has a transaction open (@@TRANCOUNT); false when it cannot be asked.
bool SqlServerTransactionOpen(Session& session);

// The database a session reached: the server's own name and the database's.
DatabaseIdentity SqlServerIdentity(Session& session);

}  // namespace dbaccess
