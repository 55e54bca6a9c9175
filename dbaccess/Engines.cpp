#include "dbaccess/Engines.h"

#include <sys/stat.h>

#include "dbaccess/DataSources.h"
#include "dbaccess/DriverTraits.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/SqliteFile.h"
#include "dbaccess/mariadb/MariaDbSession.h"
#include "dbaccess/odbc/OdbcSession.h"
#include "dbaccess/sqlite/SqliteSession.h"

namespace dbaccess {
namespace {

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::unique_ptr<Session> OpenSession(const ConnectTarget& target) {
    const std::string& source = target.dataSource;
    // An SQLite file named directly: checked first, since a driver would create a missing one.
    if (IsExistingFile(source) || LooksLikeSqliteFile(source)) {
        CheckSqliteFile(source);
        return target.forceOdbc ? OpenOdbcSession(target, true) : OpenSqliteSession(source, target.timeouts);
    }
    // A data source whose driver has a native engine, unless the connection or the data
    // source asks for ODBC.
    const bool odbcAsked = target.forceOdbc || SameName(DataSourceSetting(source, "Engine"), "ODBC");
    const DriverFamily family = FamilyOfDriver(DriverLibraryOf(source));
    if (!odbcAsked && family == DriverFamily::Sqlite) {
        const std::string given = FindKey(target.attributes, "Database");
        const std::string path = given.empty() ? DataSourceSetting(source, "Database") : given;
        if (path.empty()) throw Error("The data source '" + source + "' names no SQLite database file");
        CheckSqliteFile(path);
        return OpenSqliteSession(path, target.timeouts);
    }
    if (!odbcAsked && family == DriverFamily::MariaDb) return OpenMariaDbSession(target);
    return OpenOdbcSession(target, false);
}

}  // namespace dbaccess
