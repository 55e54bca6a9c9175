#include "dbaccess/sqlite/SqliteStatement.h"

#include "dbaccess/sqlite/SqliteBinding.h"

namespace dbaccess {

SqliteStatement::SqliteStatement(std::shared_ptr<SqliteDb> db, std::string sql)
    : db_(std::move(db)), context_("executing " + sql), stmt_(db_->prepare(sql, SQLITE_PREPARE_PERSISTENT)) {}

std::int64_t SqliteStatement::run(const std::vector<BoundValue>& values) {
    // The values outlive the step: SQLite need not copy them.
    BindValues(*db_, stmt_.get(), values, SQLITE_STATIC, context_);
    return db_->runToEnd(stmt_.get(), context_);
}

bool SqliteStatement::runMany(const std::vector<const std::vector<BoundValue>*>& rows) {
    for (const std::vector<BoundValue>* row : rows) {
        try {
            run(*row);
        } catch (const Error& e) {
            // A transaction the error rolled back whole leaves nothing to return to: the caller must know.
            if (e.isConnectionFailure() || e.sqlState().rfind("40", 0) == 0) throw;
            return false;
        }
    }
    return true;
}

}  // namespace dbaccess
