#pragma once
// Copies inside SQLite: another database file attached to a session under a name of its own,
// and a table's columns as declared, each with the values the engine reads and writes back
// unchanged (see SqliteReading and the layer's values): a value stored in the class its column's
// type reads (integers in integer columns, texts in text columns ...), and date-times stored as
// the text "yyyy-mm-dd hh:nn:ss" of a real date, the form they are written in.

#include <string>
#include <vector>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Session.h"
#include "dbaccess/sqlite/SqliteDb.h"

namespace dbaccess {

// Attaches the file of `other` (by its path, a bound value); the names its tables and the
// session's own take then.
SiblingNames AttachSibling(SqliteDb& db, const DatabaseIdentity& other);
void DetachSibling(SqliteDb& db);

std::vector<DeclaredColumn> SqliteDeclaredColumns(SqliteDb& db, const std::string& table);

}  // namespace dbaccess
