#pragma once
// The native MariaDB/MySQL engine, on MariaDB Connector/C. Serves data sources whose ODBC
// driver is the MariaDB or MySQL driver: their settings (Server, Port, Socket, Database, the
// SSL settings) are read from the data source, and the connection string's keys override them.

#include <memory>

#include "dbaccess/ConnectTarget.h"
#include "dbaccess/Session.h"

namespace dbaccess {

std::unique_ptr<Session> OpenMariaDbSession(const ConnectTarget& target);

}  // namespace dbaccess
