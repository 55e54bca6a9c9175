#include "dbaccess/sqlite/SqliteSession.h"

#include "dbaccess/sqlite/SqliteBinding.h"
#include "dbaccess/sqlite/SqliteCatalog.h"
#include "dbaccess/sqlite/SqliteCursor.h"
#include "dbaccess/sqlite/SqliteDb.h"
#include "dbaccess/sqlite/SqliteStatement.h"

namespace dbaccess {
namespace {

DriverTraits SqliteTraits() {
    DriverTraits traits;
    traits.identity = {"SQLite", "sqlite3 (native)", sqlite3_libversion(), "\""};
    traits.identifierQuote = "\"";
    traits.streamsResults = true;
    traits.enforcesDeclaredSizes = false;
    traits.blobsAsHexText = false;
    traits.parameterArraysPayOff = false;
    // A refused statement undoes only itself.
    traits.keepsTransactionOnStatementError = true;
    traits.insertDefaultsClause = " DEFAULT VALUES";
    traits.errorCodes = ErrorCodes::Sqlite;
    return traits;
}

std::string Executing(const std::string& sql) {
    return "executing " + (sql.size() > 300 ? sql.substr(0, 300) + "..." : sql);
}

class SqliteSession : public Session {
public:
    SqliteSession(const std::string& path, const Timeouts& timeouts)
        : db_(std::make_shared<SqliteDb>(path, timeouts.io)), traits_(SqliteTraits()), identity_(FileIdentity(path)) {}
    ~SqliteSession() override {
        try {
            db_->endTransaction(false);
        } catch (const Error&) {
            // Whatever stayed uncommitted is gone with the connection either way.
        }
    }

    const DriverTraits& traits() const override { return traits_; }
    const DatabaseIdentity& identity() const override { return identity_; }

    // Statements read lazily whatever the mode: a cursor holds no more than its current row.
    std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params, ReadMode) override {
        StatementHandle stmt = db_->prepare(sql, 0);
        std::string context = Executing(sql);
        // The cursor steps on after the caller's values are gone: SQLite keeps copies.
        BindValues(*db_, stmt.get(), params, SQLITE_TRANSIENT, context);
        return std::make_unique<SqliteCursor>(db_, std::move(stmt), std::move(context));
    }

    std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) override {
        StatementHandle stmt = db_->prepare(sql, 0);
        const std::string context = Executing(sql);
        BindValues(*db_, stmt.get(), params, SQLITE_STATIC, context);
        return db_->runToEnd(stmt.get(), context);
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<SqliteStatement>(db_, sql);
    }

    void setAutoCommit(bool on) override { db_->setAutoCommit(on); }
    void endTransaction(bool commit) override { db_->endTransaction(commit); }
    bool transactionOpenAfter(const Error&) override { return db_->transactionOpen(); }
    // A file does not go away the way a server connection does.
    bool lost() override { return false; }
    void interrupt() override { db_->interrupt(); }

    std::vector<std::string> tableNames() override { return TableNames(*db_); }
    std::vector<std::string> primaryKey(const std::string& table) override { return PrimaryKey(*db_, table); }
    std::vector<std::string> firstUniqueIndex(const std::string& table) override {
        return FirstUniqueIndex(*db_, table);
    }
    std::vector<std::string> notNullColumns(const std::string& table) override { return NotNullColumns(*db_, table); }

private:
    std::shared_ptr<SqliteDb> db_;
    DriverTraits traits_;
    DatabaseIdentity identity_;
};

}  // namespace

std::unique_ptr<Session> OpenSqliteSession(const std::string& path, const Timeouts& timeouts) {
    return std::make_unique<SqliteSession>(path, timeouts);
}

}  // namespace dbaccess
