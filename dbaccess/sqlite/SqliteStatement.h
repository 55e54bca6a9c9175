#pragma once
// The SQLite engine's prepared statement: prepared once (kept for the whole run), then for
// each row bound, stepped, reset. Rows of a batch are written one by one inside the caller's
// transaction: SQLite has no round trips for parameter arrays to save.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/sqlite/SqliteDb.h"

namespace dbaccess {

class SqliteStatement : public Statement {
public:
    SqliteStatement(std::shared_ptr<SqliteDb> db, std::string sql);

    std::int64_t run(const std::vector<BoundValue>& values) override;
    ManyRows manyRows() const override { return ManyRows::OneByOne; }
    // A refused statement undoes only itself.
    bool keepsTransactionWhenRefused() const override { return true; }

private:
    std::shared_ptr<SqliteDb> db_;
    std::string context_;
    StatementHandle stmt_;
};

}  // namespace dbaccess
