#include "dbaccess/ErrorKinds.h"

namespace dbaccess {
namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteCode : long {
    kSqliteNoMemory = 7,
    kSqliteReadOnly = 8,
    kSqliteInterrupt = 9,
    kSqliteIoError = 10,
    kSqliteCorrupt = 11,
    kSqliteFull = 13,
    kSqliteCantOpen = 14,
    kSqliteBusy = 5,
    kSqliteLocked = 6,
    kSqliteNotADatabase = 26,
};

ErrorKind SqliteKind(long code) {
    switch (code & 0xff) {
        case kSqliteFull: return ErrorKind::Full;
        case kSqliteReadOnly: return ErrorKind::ReadOnly;
        case kSqliteBusy:
        case kSqliteLocked: return ErrorKind::Timeout;
        case kSqliteInterrupt: return ErrorKind::Lost;
        case kSqliteNoMemory:
        case kSqliteIoError:
        case kSqliteCorrupt:
        case kSqliteCantOpen:
        case kSqliteNotADatabase: return ErrorKind::Broken;
        default: return ErrorKind::Refused;
    }
}

// MariaDB/MySQL server errors (ER_...) and client errors (CR_...).
ErrorKind MariaDbKind(long code) {
    switch (code) {
        case 1021:  // ER_DISK_FULL
        case 1114:  // ER_RECORD_FILE_FULL: the table is full
            return ErrorKind::Full;
        case 1036:  // ER_OPEN_AS_READONLY
        case 1142:  // ER_TABLEACCESS_DENIED_ERROR: no INSERT privilege
        case 1290:  // ER_OPTION_PREVENTS_STATEMENT: --read-only
        case 1792:  // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION
            return ErrorKind::ReadOnly;
        case 1205:  // ER_LOCK_WAIT_TIMEOUT
            return ErrorKind::Timeout;
        case 2002:  // CR_CONNECTION_ERROR
        case 2003:  // CR_CONN_HOST_ERROR
        case 2006:  // CR_SERVER_GONE_ERROR
        case 2013:  // CR_SERVER_LOST (also a read or write timeout)
        case 2055:  // CR_SERVER_LOST_EXTENDED
        case 5013:  // CR_ERR_NET_READ: the socket closed under a read
        case 5014:  // CR_ERR_NET_WRITE: the socket closed under a write ("Broken pipe")
            return ErrorKind::Lost;
        default: return ErrorKind::Refused;
    }
}

// PostgreSQL's own states: the server ended the session (shutdown, crash, restart), a full
// disk, a statement cancelled at its timeout.
ErrorKind PostgreSqlKind(const std::string& sqlState) {
    if (sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03") return ErrorKind::Lost;
    if (sqlState == "53100") return ErrorKind::Full;
    if (sqlState == "57014") return ErrorKind::Timeout;
    return ErrorKind::Refused;
}

}  // namespace

ErrorKind KindOf(ErrorCodes codes, const std::string& sqlState, long nativeCode) {
    if (sqlState == "01004") return ErrorKind::ValueCut;
    if (sqlState.rfind("08", 0) == 0 || sqlState == "HYT01") return ErrorKind::Lost;
    if (sqlState == "HYT00") return ErrorKind::Timeout;
    if (sqlState == "25006") return ErrorKind::ReadOnly;
    switch (codes) {
        case ErrorCodes::Sqlite: return SqliteKind(nativeCode);
        case ErrorCodes::MariaDb: return MariaDbKind(nativeCode);
        case ErrorCodes::PostgreSql: return PostgreSqlKind(sqlState);
        case ErrorCodes::Generic: break;
    }
    return ErrorKind::Refused;
}

bool RollsBackTransaction(ErrorCodes codes, const Error& error) {
    if (error.sqlState().rfind("40", 0) == 0 || error.kind() == ErrorKind::Lost) return true;
    if (codes != ErrorCodes::Sqlite) return false;
    switch (error.kind()) {
        case ErrorKind::Full:
        case ErrorKind::Broken:
        case ErrorKind::Timeout: return true;
        default: return false;
    }
}

}  // namespace dbaccess
