#pragma once
// What the layer asks of a freshly connected session, through the session itself, whichever
// engine serves it: which database it reached, and, on MariaDB/MySQL, the largest packet the
// server accepts. A MariaDB/MySQL session is put in strict mode on the way, so that a value
// too long or a missing NOT NULL value is refused instead of cut or made up.

#include <cstddef>

#include "dbaccess/DatabaseIdentity.h"

namespace dbaccess {

class Session;

struct MariaDbFacts {
    DatabaseIdentity identity;
    std::size_t maxPacketBytes = 0;
};

// Adds STRICT_ALL_TABLES to the session's sql_mode and reads the server's facts.
MariaDbFacts SetUpMariaDbSession(Session& session);

// The file of an SQLite session's main database; Unknown for a database in memory.
DatabaseIdentity SqliteIdentity(Session& session);
// The database a PostgreSQL session reached, by its cluster's own identifier.
DatabaseIdentity PostgreSqlIdentity(Session& session);

}  // namespace dbaccess
