#pragma once
// How many rows a table holds, for progress figures.

#include <string>

namespace db {

class Connection;

// "select count(*) from TABLE"; raises db::Error when the table cannot be counted.
long long CountRows(Connection& connection, const std::string& table);

}  // namespace db
