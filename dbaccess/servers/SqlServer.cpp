/*
 * Turns SQL Server's error numbers into the layer's error kinds, and asks a session through small
 * buffered queries whether its transaction survived and which server and database it reached.
 */
#include "dbaccess/servers/SqlServer.h"

#include "dbaccess/Session.h"

namespace dbaccess {

ErrorKind SqlServerErrorKind(long code) {
    using namespace sqlserver_errors;
    switch (code) {
        case kFilegroupFull:
        case kLogFull: return ErrorKind::Full;
        case kPermissionDenied:
        case kReadOnlyDatabase: return ErrorKind::ReadOnly;
        case kLockRequestTimeout: return ErrorKind::Timeout;
        default: return ErrorKind::Refused;
    }
}

bool SqlServerTransactionOpen(Session& session) {
    try {
        const std::optional<Field> count = FirstValue(*session.query("SELECT @@TRANCOUNT", {}, ReadMode::Buffered));
        // @@TRANCOUNT counts nested BEGIN TRANSACTIONs, so any count above zero means one is still
        // open; a missing value reads as closed.
        return count && count->asInt64() > 0;
    } catch (const Error&) {
        return false;  // the connection went with the error
    }
}

DatabaseIdentity SqlServerIdentity(Session& session) {
    const std::unique_ptr<Cursor> cursor = session.query("SELECT @@SERVERNAME, DB_NAME()", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    DatabaseIdentity identity;
    // With no row, the identity is returned as it was default-constructed.
    if (!cursor->fetch(row)) return identity;
    identity.kind = DatabaseIdentity::Kind::Server;
    identity.server = row[0].asString();
    identity.database = row[1].asString();
    return identity;
}

}  // namespace dbaccess
