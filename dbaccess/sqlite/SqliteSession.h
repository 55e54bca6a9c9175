#pragma once
// The SQLite engine: a session on an SQLite database file through SQLite's own C API. Values
// travel exactly as SQLite keeps them (doubles to the last bit), statements are prepared once
// and run again and again, and any file path opens.

#include <memory>
#include <string>

#include "dbaccess/Session.h"
#include "dbaccess/Timeouts.h"

namespace dbaccess {

// Opens an existing database file; a missing file is never created. A failure raises
// dbaccess::Error. A statement waits up to the I/O timeout for a lock another connection holds.
std::unique_ptr<Session> OpenSqliteSession(const std::string& path, const Timeouts& timeouts);

}  // namespace dbaccess
