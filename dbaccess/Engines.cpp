#include "dbaccess/Engines.h"

#include <sys/stat.h>

#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/odbc/DataSources.h"
#include "dbaccess/odbc/DriverQuirks.h"
#include "dbaccess/odbc/OdbcSession.h"
#include "dbaccess/sqlite/SqliteFile.h"
#if CONVERTER_ENGINE_SQLITE
#include "dbaccess/sqlite/SqliteSession.h"
#endif
#if CONVERTER_ENGINE_MARIADB
#include "dbaccess/mariadb/MariaDbSession.h"
#endif

namespace dbaccess {
namespace {

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An SQLite database file, by the native engine where the build has it.
std::unique_ptr<Session> OpenSqliteFile(const ConnectTarget& target, const std::string& path) {
    CheckSqliteFile(path);
#if CONVERTER_ENGINE_SQLITE
    if (!target.forceOdbc) return OpenSqliteSession(path, target.timeouts);
#endif
    ConnectTarget file = target;
    file.dataSource = path;
    return OpenOdbcSession(file, true);
}

}  // namespace

std::vector<std::string> KnownDataSources() { return DataSourceNames(); }

std::unique_ptr<Session> OpenSession(const ConnectTarget& target) {
    const std::string& source = target.dataSource;
    // An SQLite file named directly: checked first, since a driver would create a missing one.
    if (IsExistingFile(source) || LooksLikeSqliteFile(source)) return OpenSqliteFile(target, source);
    // A data source whose driver has a native engine, unless the connection or the data
    // source asks for ODBC.
    const bool odbcAsked = target.forceOdbc || SameName(DataSourceSetting(source, "Engine"), "ODBC");
    const DriverFamily family = FamilyOfDriver(DriverLibraryOf(source));
#if CONVERTER_ENGINE_SQLITE
    if (!odbcAsked && family == DriverFamily::Sqlite) {
        const std::string given = FindKey(target.attributes, "Database");
        const std::string path = given.empty() ? DataSourceSetting(source, "Database") : given;
        if (path.empty()) throw Error("The data source '" + source + "' names no SQLite database file");
        return OpenSqliteFile(target, path);
    }
#endif
#if CONVERTER_ENGINE_MARIADB
    if (!odbcAsked && family == DriverFamily::MariaDb) {
        ConnectTarget native = target;
        native.dataSourceSettings = DataSourceSettings(source);
        return OpenMariaDbSession(native);
    }
#endif
    return OpenOdbcSession(target, false);
}

}  // namespace dbaccess
