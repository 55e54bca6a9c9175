#pragma once
// Where and as whom a connection connects, read from the system's connection string:
//   "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=NAME[;User ID=U][;Password=P]"
// The provider's keys are dropped; every other key goes to the engine as a data source attribute.
// "Engine=ODBC" (or CONVERTER_ENGINE=odbc in the environment) makes the connection use the ODBC
// engine even where a native engine serves the data source.

#include <string>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Timeouts.h"

namespace dbaccess {

struct ConnectTarget {
    std::string dataSource;  // an ODBC data source name, or the path of an SQLite database file
    std::string user;
    std::string password;
    KeyValues attributes;  // Option, Database, ... as the connection string gives them
    bool forceOdbc = false;
    Timeouts timeouts;
    // The data source's own settings in odbc.ini, for a native engine, which reads no ODBC
    // configuration itself; the attributes above override them.
    KeyValues dataSourceSettings;
};

// The target of a connection string, with the user and password the pre-connect hook chose.
ConnectTarget TargetOf(const KeyValues& connectionString, std::string user, std::string password,
                       const Timeouts& timeouts);

}  // namespace dbaccess
