#pragma once
// The table a row set reads from, told by its own statement where the driver names none
// (FreeTDS names a result's table only in SQL Server's browse mode): the one table of a SELECT
// that reads a single table, "select * from devices where dev_id = ?" -> "devices".

#include <string>

namespace dbaccess {

// The table named after FROM when it is the statement's only table (a join, a list of tables,
// a subquery or a UNION has none); empty otherwise.
std::string SelectedTable(const std::string& sql);

}  // namespace dbaccess
