/*
 * Asks the ODBC driver manager about data sources. DataSourceNames calls SQLDataSources on the
 * shared environment, first with SQL_FETCH_FIRST and then with SQL_FETCH_NEXT, until a call fails.
 * DataSourceSetting reads one key of one data source from odbc.ini.
 */
#include "dbaccess/DataSources.h"

#include <odbcinst.h>

#include "dbaccess/odbc/OdbcCall.h"

namespace dbaccess {

std::vector<std::string> DataSourceNames() {
    std::vector<std::string> names;
    SQLCHAR name[256];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        const SQLRETURN rc = SQLDataSources(Environment(), direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength);
        // The end of the list and an error both stop the loop.
        if (!SQL_SUCCEEDED(rc)) break;
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    return names;
}

std::string DataSourceSetting(const std::string& dsn, const std::string& key) {
    char value[1024] = {0};
    // A missing key or data source gives "", and the value is cut to the buffer's size.
    SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    return value;
}

}  // namespace dbaccess
