#include "dbaccess/sqlite/SqliteCatalog.h"

namespace dbaccess {
namespace {

// The names a catalog query returns, in its order; `table` fills its marker when not empty.
std::vector<std::string> Names(SqliteDb& db, const std::string& sql, const std::string& table) {
    StatementHandle stmt = db.prepare(sql, 0);
    const std::string context = table.empty() ? "listing tables" : "reading the catalog of " + table;
    if (!table.empty()) {
        // SQLITE_STATIC requires the name to outlive the statement. That holds here, because the
        // statement is finalized when this function returns.
        const int rc = sqlite3_bind_text64(stmt.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc != SQLITE_OK) throw db.error(rc, context);
    }
    std::vector<std::string> names;
    while (db.step(stmt.get(), context)) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        // A NULL name becomes an empty string, so each row still yields one entry.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

}  // namespace

std::vector<std::string> TableNames(SqliteDb& db) {
    return Names(db, "select name from sqlite_master where type in ('table', 'view')", {});
}

std::vector<std::string> PrimaryKey(SqliteDb& db, const std::string& table) {
    return Names(db, "select name from pragma_table_info(?) where pk > 0 order by pk", table);
}

std::vector<std::string> FirstUniqueIndex(SqliteDb& db, const std::string& table) {
    return Names(db,
                 "select name from pragma_index_info((select name from pragma_index_list(?)"
                 " where \"unique\" = 1 order by seq limit 1)) order by seqno",
                 table);
}

std::vector<std::string> NotNullColumns(SqliteDb& db, const std::string& table) {
    return Names(db, "select name from pragma_table_info(?) where \"notnull\" = 1", table);
}

}  // namespace dbaccess
