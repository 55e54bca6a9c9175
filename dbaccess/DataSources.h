#pragma once
// The data sources the ODBC driver manager knows, for a picker beside a data source field.

#include <string>
#include <vector>

namespace db {

// User and system data source names, in the driver manager's order; empty when it knows none.
std::vector<std::string> DataSourceNames();

}  // namespace db
