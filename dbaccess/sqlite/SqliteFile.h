#pragma once
// Data source texts that name an SQLite database file, checked before the driver sees them:
// the SQLite driver would create a missing file, and would report a file that is not a
// database only at its first statement.

#include <string>

namespace dbaccess {

// True when source reads as a file path rather than a data source name: it holds a "/" or
// ends in ".db", ".sqlite" or ".sqlite3" (in any letter case).
bool LooksLikeSqliteFile(const std::string& source);

// Raises dbaccess::Error, with the path and the reason ("no such file or directory", "permission
// denied", "not an SQLite database"), unless path is a readable file that starts with the
// SQLite header. An empty file passes: SQLite takes it as a new, empty database.
void CheckSqliteFile(const std::string& path);

}  // namespace dbaccess
