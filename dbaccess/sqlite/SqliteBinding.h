#pragma once
// Binding values to an SQLite statement's "?" markers: integers as 64-bit integers, floating
// point as doubles (exact), binary data as blobs, everything else (texts, decimal texts,
// date-times in their text form, see StampText.h) as UTF-8 text. Values are bound, never
// spliced into SQL text.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "dbaccess/Value.h"
#include "dbaccess/sqlite/SqliteDb.h"

namespace dbaccess {

// Binds `values` to every marker of the statement, in order. With SQLITE_STATIC the values
// must stay as they are until the statement is reset; SQLITE_TRANSIENT copies them.
void BindValues(SqliteDb& db, sqlite3_stmt* stmt, const std::vector<BoundValue>& values,
                sqlite3_destructor_type lifetime, const std::string& context);

}  // namespace dbaccess
