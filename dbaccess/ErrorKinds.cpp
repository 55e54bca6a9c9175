/*
 * Turns an SQLSTATE and native code into an ErrorKind, then judges from a finished Error whether
 * its transaction or its batch of rows ended with it. The SQLSTATEs every engine shares are read
 * first; only after them does the session's code family read its native code.
 */
#include "dbaccess/ErrorKinds.h"

#include "dbaccess/servers/MariaDbServer.h"
#include "dbaccess/servers/PostgreSqlServer.h"
#include "dbaccess/servers/SqlServer.h"
#include "dbaccess/servers/SqliteServer.h"

namespace dbaccess {

ErrorKind KindOf(ErrorCodes codes, const std::string& sqlState, long nativeCode) {
    // So 08S01 counts as Lost and 01004 as ValueCut under every code family, whatever the native
    // code says.
    if (sqlState == "01004") return ErrorKind::ValueCut;
    if (sqlState.rfind("08", 0) == 0 || sqlState == "HYT01") return ErrorKind::Lost;
    if (sqlState == "HYT00") return ErrorKind::Timeout;
    if (sqlState == "25006") return ErrorKind::ReadOnly;
    switch (codes) {
        case ErrorCodes::Sqlite: return SqliteErrorKind(nativeCode);
        case ErrorCodes::MariaDb: return MariaDbErrorKind(nativeCode);
        case ErrorCodes::PostgreSql: return PostgreSqlErrorKind(sqlState);
        case ErrorCodes::SqlServer: return SqlServerErrorKind(nativeCode);
        case ErrorCodes::Generic: break;
    }
    return ErrorKind::Refused;
}

bool RollsBackTransaction(ErrorCodes codes, const Error& error) {
    if (error.rolledBackTransaction() || error.kind() == ErrorKind::Lost) return true;
    // Server families stop here; SQLite alone also loses its transaction on Full, Broken or
    // Timeout.
    if (codes != ErrorCodes::Sqlite) return false;
    switch (error.kind()) {
        case ErrorKind::Full:
        case ErrorKind::Broken:
        case ErrorKind::Timeout: return true;
        default: return false;
    }
}

bool EndsBatch(const Error& error) { return error.endsWrites() || error.rolledBackTransaction(); }

}  // namespace dbaccess
