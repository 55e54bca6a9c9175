/*
 * Chooses the prefix for create-table statements by searching the connection's table list for a
 * SQL Server system table.
 */
#include "schema/SchemaPrefix.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "dbaccess/Error.h"

namespace schema {

std::string DecideSchemaPrefix(dbaccess::Connection& connection) {
    try {
        const std::vector<std::string> names = connection.tableNames();
        const bool sqlServer = std::any_of(names.begin(), names.end(), [](const std::string& name) {
            // strcasecmp makes the match ignore case, so any capitalization of the name counts.
            return strcasecmp(name.c_str(), "sysconstraints") == 0;
        });
        return sqlServer ? "dbo." : "";
    } catch (const dbaccess::Error&) {
        return "";  // no prefix then; nothing to report
    }
}

}  // namespace schema
