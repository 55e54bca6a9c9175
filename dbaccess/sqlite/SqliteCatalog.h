#pragma once
// What an SQLite database tells of its tables, read from sqlite_master and the table_info,
// index_list and index_info pragmas.

#include <string>
#include <vector>

#include "dbaccess/sqlite/SqliteDb.h"

namespace dbaccess {

// Tables and views, system tables (sqlite_sequence, sqlite_stat1) included.
std::vector<std::string> TableNames(SqliteDb& db);
// Primary key columns in key order.
std::vector<std::string> PrimaryKey(SqliteDb& db, const std::string& table);
// The columns of the first unique index pragma index_list lists.
std::vector<std::string> FirstUniqueIndex(SqliteDb& db, const std::string& table);
std::vector<std::string> NotNullColumns(SqliteDb& db, const std::string& table);

}  // namespace dbaccess
