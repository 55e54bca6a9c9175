#pragma once
// The data sources the ODBC driver manager knows (odbc.ini and odbcinst.ini), whichever engine
// then serves them: their names, their settings and the driver library each loads.

#include <string>
#include <vector>

#include "dbaccess/ConnectionString.h"

namespace dbaccess {

// User and system data source names, in the driver manager's order; empty when it knows none.
std::vector<std::string> DataSourceNames();
// A setting of a data source; empty when the data source or the setting is missing.
std::string DataSourceSetting(const std::string& dsn, const std::string& key);
// Every setting of a data source, in the order odbc.ini gives them; empty when it is missing.
KeyValues DataSourceSettings(const std::string& dsn);
// The driver library a data source name loads, in lower case; empty when the driver manager
// does not know the data source.
std::string DriverLibraryOf(const std::string& dsn);

}  // namespace dbaccess
