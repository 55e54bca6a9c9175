#pragma once
// The Norvak schema check: brings a database up to the eighteen tables the kiosk software
// expects, creating the missing ones, upgrading older ones and filling the rows they need.

#include <string>

#include "dbaccess/Connection.h"

namespace schema {

// Runs the table checks in their fixed order on the open connection, which stays the
// caller's, through two queries of its own. Logs "Entering CheckTables." first; a check that
// fails logs "Error in <check>: <message>" and the next one runs. An error the checks do not
// handle themselves (a failing auth_params row test) passes to the caller as dbaccess::Error.
// Returns the prefix put before the table name of every create-table statement: "dbo." on
// SQL Server, otherwise empty.
std::string CheckNorvakSchema(dbaccess::Connection& connection);

}  // namespace schema
