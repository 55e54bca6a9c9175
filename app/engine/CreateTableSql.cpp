/*
 * Builds one CREATE TABLE statement: each column gets its quoted name, its type and an explicit
 * NULL or NOT NULL, and, when any column has a key position, a PRIMARY KEY clause follows the
 * columns.
 */
#include "app/engine/CreateTableSql.h"

#include <algorithm>

#include "dbaccess/Connection.h"

namespace app {

std::string CreateTableStatement(const dbaccess::Connection& destination, const std::string& table,
                                 const std::vector<NewColumn>& columns) {
    std::string sql = "CREATE TABLE " + destination.quoteIdentifier(table) + " (";
    std::vector<const NewColumn*> key;
    for (const NewColumn& column : columns) {
        if (&column != &columns.front()) sql += ", ";
        // NULL said outright: a server's default for an unmarked column varies with its settings.
        sql += destination.quoteIdentifier(column.name) + " " + column.type + (column.nullable ? " NULL" : " NOT NULL");
        if (column.keyPosition > 0) key.push_back(&column);
    }
    // Key columns are gathered in column order, then sorted by keyPosition, so columns b (position
    // 2) and a (position 1) give PRIMARY KEY (a, b) whatever their order in the table.
    std::sort(key.begin(), key.end(),
              [](const NewColumn* a, const NewColumn* b) { return a->keyPosition < b->keyPosition; });
    if (!key.empty()) {
        sql += ", PRIMARY KEY (";
        for (const NewColumn* column : key)
            sql += (column == key.front() ? "" : ", ") + destination.quoteIdentifier(column->name);
        sql += ")";
    }
    return sql + ")";
}

}  // namespace app
