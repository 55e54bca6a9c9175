#pragma once
// The ODBC engine: a connection through the driver manager to any ODBC data source.

#include <memory>

#include "dbaccess/ConnectTarget.h"
#include "dbaccess/Session.h"

namespace dbaccess {

// Connects to the target's data source (a DSN, or an SQLite file through the SQLite driver);
// a failure raises dbaccess::Error with the driver's diagnostics.
std::unique_ptr<Session> OpenOdbcSession(const ConnectTarget& target, bool sqliteFile);

}  // namespace dbaccess
