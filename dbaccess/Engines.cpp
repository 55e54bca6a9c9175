#include "dbaccess/Engines.h"

#include <sys/stat.h>

#include "dbaccess/Names.h"
#include "dbaccess/odbc/OdbcSession.h"
#include "dbaccess/sqlite/SqliteSession.h"

namespace db {
namespace {

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The SQLite database file the native engine opens for the target: the data source itself
// when it is a file, or the database of a data source that loads the SQLite ODBC driver;
// empty when ODBC serves the target (asked for by the target or by the data source's Engine).
std::string NativeSqlitePath(const ConnectTarget& target) {
    if (target.forceOdbc) return {};
    if (IsExistingFile(target.dataSource)) return target.dataSource;
    if (DriverLibraryOf(target.dataSource).find("sqlite") == std::string::npos ||
        SameName(DataSourceSetting(target.dataSource, "Engine"), "ODBC"))
        return {};
    const std::string given = FindKey(target.attributes, "Database");
    return given.empty() ? DataSourceSetting(target.dataSource, "Database") : given;
}

}  // namespace

std::unique_ptr<Session> OpenSession(const ConnectTarget& target) {
    if (const std::string path = NativeSqlitePath(target); !path.empty()) return OpenSqliteSession(path);
    return OpenOdbcSession(target, IsExistingFile(target.dataSource));
}

}  // namespace db
