/*
 * Reads the ODBC driver manager's configuration. DataSourceNames walks SQLDataSources from the
 * first entry through the next ones until a call stops succeeding. The setting readers query
 * odbc.ini and odbcinst.ini through SQLGetPrivateProfileString, whose empty default makes a
 * missing entry read as empty.
 */
#include "dbaccess/odbc/DataSources.h"

#include <odbcinst.h>

#include <cstring>

#include "dbaccess/odbc/OdbcCall.h"
#include "support/LetterCase.h"

namespace dbaccess {

std::vector<std::string> DataSourceNames() {
    std::vector<std::string> names;
    SQLCHAR name[256];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        const SQLRETURN rc = SQLDataSources(Environment(), direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength);
        // Any failure, including the no-data answer after the last source, ends the list without
        // raising.
        if (!SQL_SUCCEEDED(rc)) break;
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    return names;
}

std::string DataSourceSetting(const std::string& dsn, const std::string& key) {
    char value[1024] = {0};
    SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    return value;
}

std::string DriverLibraryOf(const std::string& dsn) {
    const std::string driver = DataSourceSetting(dsn, "Driver");
    if (driver.empty()) return {};  // not a data source the driver manager knows
    char library[1024] = {0};
    // The driver's section in odbcinst.ini names its library; without a Driver key, the driver's
    // name itself comes back as the default.
    SQLGetPrivateProfileString(driver.c_str(), "Driver", driver.c_str(), library, sizeof library, "odbcinst.ini");
    return support::Lower(library);
}

KeyValues DataSourceSettings(const std::string& dsn) {
    // Without a key, the driver manager lists the section's keys, each ended by a zero byte.
    char keys[8192] = {0};
    // One byte short of the buffer, so a zero always follows the last key's own zero and ends the
    // loop below. A missing data source yields an empty list.
    SQLGetPrivateProfileString(dsn.c_str(), nullptr, "", keys, sizeof keys - 1, "odbc.ini");
    KeyValues settings;
    for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1)
        settings.emplace_back(key, DataSourceSetting(dsn, key));
    return settings;
}

}  // namespace dbaccess
