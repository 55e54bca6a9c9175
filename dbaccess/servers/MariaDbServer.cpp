/*
 * Knows how MariaDB behaves. It maps the server's native error codes to error kinds, chooses the
 * field type for BIT columns and decodes their bytes, and sets up a session: strict mode plus the
 * facts that identify the server.
 */
#include "dbaccess/servers/MariaDbServer.h"

#include "dbaccess/Session.h"

namespace dbaccess {

ErrorKind MariaDbErrorKind(long code) {
    using namespace mariadb_errors;
    switch (code) {
        case kDiskFull:
        case kTableFull: return ErrorKind::Full;
        case kOpenAsReadOnly:
        case kTableAccessDenied:
        case kReadOnlyOption:
        case kReadOnlyTransaction: return ErrorKind::ReadOnly;
        case kLockWaitTimeout: return ErrorKind::Timeout;
        case kConnectionError:
        case kHostError:
        case kServerGone:
        case kServerLost:
        case kServerLostExtended:
        case kNetRead:
        case kNetWrite: return ErrorKind::Lost;
        // Codes that are not listed count as a refusal.
        default: return ErrorKind::Refused;
    }
}

// A BIT column of 64 bits may exceed the int64 range, so it is read as decimal text instead.
FieldType BitColumnType(std::uint64_t bits) { return bits > 63 ? FieldType::Decimal : FieldType::Integer; }

void StoreBitValue(std::string_view bytes, FieldType type, Field::Storage& storage) {
    std::uint64_t value = 0;
    // Bytes are read most significant first: {0x01, 0x02} gives 258.
    for (const char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    if (type == FieldType::Decimal)
        storage.bytes = std::to_string(value);
    else
        storage.integer = static_cast<std::int64_t>(value);
}

MariaDbFacts SetUpMariaDbSession(Session& session) {
    // Appends STRICT_ALL_TABLES to the current mode. NULLIF drops an empty mode, so the result
    // does not begin with a comma.
    session.execute("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')", {});
    const std::unique_ptr<Cursor> cursor =
        session.query("SELECT @@hostname, @@port, @@datadir, DATABASE(), @@max_allowed_packet", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    MariaDbFacts facts;
    // When no row comes back, the facts keep their defaults.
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

}  // namespace dbaccess
