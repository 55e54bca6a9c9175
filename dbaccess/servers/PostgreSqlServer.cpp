#include "dbaccess/servers/PostgreSqlServer.h"

#include "dbaccess/Session.h"

namespace dbaccess {

ErrorKind PostgreSqlErrorKind(const std::string& sqlState) {
    using namespace postgresql_states;
    if (sqlState == kAdminShutdown || sqlState == kCrashShutdown || sqlState == kCannotConnectNow)
        return ErrorKind::Lost;
    if (sqlState == kDiskFull) return ErrorKind::Full;
    if (sqlState == kQueryCanceled) return ErrorKind::Timeout;
    return ErrorKind::Refused;
}

// A PostgreSQL cluster names itself by the identifier initdb gave it, readable without
// privileges; the socket folder or host name a connection came through does not matter.
DatabaseIdentity PostgreSqlIdentity(Session& session) {
    const std::unique_ptr<Cursor> cursor =
        session.query("SELECT CAST(system_identifier AS varchar(24)), current_database() FROM pg_control_system()", {},
                      ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    DatabaseIdentity identity;
    if (!cursor->fetch(row)) return identity;
    identity.kind = DatabaseIdentity::Kind::Server;
    identity.server = "PostgreSQL cluster " + row[0].asString();
    identity.database = row[1].asString();
    return identity;
}

}  // namespace dbaccess
