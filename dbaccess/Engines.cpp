#include "dbaccess/Engines.h"

#include <sys/stat.h>

#include "dbaccess/odbc/OdbcSession.h"

namespace db {
namespace {

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::unique_ptr<Session> OpenSession(const ConnectTarget& target) {
    return OpenOdbcSession(target, IsExistingFile(target.dataSource));
}

}  // namespace db
