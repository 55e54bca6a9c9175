#pragma once
// A server back-end's own SQL for ending a session from outside, as a restart or a network
// fault would: the query that tells a connection its session id, and the statement that ends
// the session of that id from another connection.

#include <string>

#include "tests/common/TestDatabase.h"

namespace tests {

inline std::string SessionIdQuery(Backend backend) {
    switch (backend) {
        case Backend::PostgreSQL: return "SELECT pg_backend_pid()";
        case Backend::SQLServer: return "SELECT @@SPID";
        default: return "SELECT CONNECTION_ID()";
    }
}

inline std::string EndSessionSql(Backend backend, const std::string& id) {
    if (backend == Backend::PostgreSQL) return "SELECT pg_terminate_backend(" + id + ")";
    return "KILL " + id;  // MariaDB and SQL Server alike
}

}  // namespace tests
