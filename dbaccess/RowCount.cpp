/*
 * Runs count(*) through a temporary Query and returns its first field as a 64-bit integer.
 */
#include "dbaccess/RowCount.h"

#include "dbaccess/Query.h"

namespace db {

long long CountRows(Connection& connection, const std::string& table) {
    Query query(&connection);
    query.setSql("select count(*) from " + table);
    query.open();
    return query.field(0).asInt64();
}

}  // namespace db
