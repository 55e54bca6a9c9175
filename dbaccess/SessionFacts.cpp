/*
 * Reads, through plain queries on a connected session, which database it reached: MariaDB/MySQL by
 * host name, port, data folder and current schema (after adding strict mode), SQLite by the file
 * of its main database, PostgreSQL by its cluster identifier and database name. When its query
 * returns no row, each function returns a default-constructed identity.
 */
#include "dbaccess/SessionFacts.h"

#include "dbaccess/Session.h"

namespace dbaccess {

MariaDbFacts SetUpMariaDbSession(Session& session) {
    // NULLIF turns an empty sql_mode into NULL, which CONCAT_WS skips. An empty mode therefore
    // becomes 'STRICT_ALL_TABLES' rather than ',STRICT_ALL_TABLES', and a mode of 'ANSI' becomes
    // 'ANSI,STRICT_ALL_TABLES'.
    session.execute("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')", {});
    const std::unique_ptr<Cursor> cursor =
        session.query("SELECT @@hostname, @@port, @@datadir, DATABASE(), @@max_allowed_packet", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    MariaDbFacts facts;
    // With no row, the identity stays default-constructed and maxPacketBytes stays 0.
    if (!cursor->fetch(row)) return facts;
    DatabaseIdentity& identity = facts.identity;
    identity.kind = DatabaseIdentity::Kind::Server;
    identity.server = row[0].asString();
    identity.port = static_cast<unsigned>(row[1].asInt64());
    identity.dataFolder = row[2].asString();
    identity.database = row[3].asString();
    facts.maxPacketBytes = static_cast<std::size_t>(row[4].asInt64());
    return facts;
}

DatabaseIdentity SqliteIdentity(Session& session) {
    const std::unique_ptr<Cursor> cursor = session.query("PRAGMA database_list", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    while (row.size() >= 3 && cursor->fetch(row))
        if (row[1].asString() == "main") return FileIdentity(row[2].asString());
    return {};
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
