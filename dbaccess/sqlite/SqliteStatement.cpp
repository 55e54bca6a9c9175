#include "dbaccess/sqlite/SqliteStatement.h"

#include "dbaccess/sqlite/SqliteBinding.h"

namespace dbaccess {

SqliteStatement::SqliteStatement(std::shared_ptr<SqliteDb> db, std::string sql)
    : db_(std::move(db)),
      context_(StatementContext("executing", sql)),
      stmt_(db_->prepare(sql, SQLITE_PREPARE_PERSISTENT)) {}

std::int64_t SqliteStatement::run(const std::vector<BoundValue>& values) {
    // The values outlive the step: SQLite need not copy them.
    BindValues(*db_, stmt_.get(), values, SQLITE_STATIC, context_);
    return db_->runToEnd(stmt_.get(), context_);
}

}  // namespace dbaccess
