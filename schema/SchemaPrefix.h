#pragma once
// Where the Norvak tables are created: SQL Server needs them in the "dbo" schema.

#include <string>

#include "dbaccess/Connection.h"

namespace schema {

// "dbo." when the connection's table list holds "sysconstraints" (a SQL Server database),
// otherwise empty; empty too when the list cannot be read.
std::string DecideSchemaPrefix(dbaccess::Connection& connection);

}  // namespace schema
