#include "dbaccess/Engines.h"

#include <sys/stat.h>

#include "dbaccess/Names.h"
#include "dbaccess/SqliteFile.h"
#include "dbaccess/mariadb/MariaDbSession.h"
#include "dbaccess/odbc/OdbcSession.h"

namespace db {
namespace {

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The ODBC engine serves a data source when the connection or the data source asks for it.
bool WantsOdbc(const ConnectTarget& target) {
    return target.forceOdbc || SameName(DataSourceSetting(target.dataSource, "Engine"), "ODBC");
}

}  // namespace

std::unique_ptr<Session> OpenSession(const ConnectTarget& target) {
    if (IsExistingFile(target.dataSource) || LooksLikeSqliteFile(target.dataSource)) {
        CheckSqliteFile(target.dataSource);
        return OpenOdbcSession(target, true);
    }
    const std::string library = DriverLibraryOf(target.dataSource);
    const bool mariadbDriver = Contains(library, "maodbc") || Contains(library, "mariadb") ||
                               Contains(library, "myodbc") || Contains(library, "mysql");
    if (mariadbDriver && !WantsOdbc(target)) return OpenMariaDbSession(target);
    return OpenOdbcSession(target, false);
}

}  // namespace db
