#pragma once
// The data sources the ODBC driver manager knows: their names, for a picker beside a data
// source field, and their settings.

#include <string>
#include <vector>

namespace dbaccess {

// User and system data source names, in the driver manager's order; empty when it knows none.
std::vector<std::string> DataSourceNames();
// A setting of a data source in odbc.ini; empty when the data source or the setting is missing.
std::string DataSourceSetting(const std::string& dsn, const std::string& key);

}  // namespace dbaccess
