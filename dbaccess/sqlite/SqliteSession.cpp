/*
 * Implements Session over one SqliteDb that the session shares with its cursors and prepared
 * statements, so the connection lives as long as any of them. query binds copies of the parameters
 * and hands the live statement to a cursor, which steps through it later. execute binds without
 * copying, because runToEnd finishes before the caller's values go away. prepare builds a
 * persistent SqliteStatement, and the catalog and sibling calls pass straight to free functions on
 * the shared connection. The destructor rolls back whatever transaction is still open.
 */
#include "dbaccess/sqlite/SqliteSession.h"

#include "dbaccess/servers/ServerDescriptions.h"
#include "dbaccess/sqlite/SqliteBinding.h"
#include "dbaccess/sqlite/SqliteCatalog.h"
#include "dbaccess/sqlite/SqliteCursor.h"
#include "dbaccess/sqlite/SqliteDb.h"
#include "dbaccess/sqlite/SqliteSiblings.h"
#include "dbaccess/sqlite/SqliteStatement.h"

namespace dbaccess {
namespace {

class SqliteSession : public Session {
public:
    // The I/O timeout becomes the connection's wait for locks, and the file's identity is taken
    // from the path.
    SqliteSession(const std::string& path, const Timeouts& timeouts)
        : db_(std::make_shared<SqliteDb>(path, timeouts.io)),
          traits_(DescribeServer("SQLite")),
          identity_(FileIdentity(path)) {}
    ~SqliteSession() override {
        try {
            // Rolls back rather than commits, and swallows any Error because a destructor must not
            // throw.
            db_->endTransaction(false);
        } catch (const Error&) {
            // Whatever stayed uncommitted is gone with the connection either way.
        }
    }

    const ServerTraits& traits() const override { return traits_; }
    std::string engineName() const override { return std::string("SQLite ") + sqlite3_libversion() + " (native)"; }
    const DatabaseIdentity& identity() const override { return identity_; }

    // Statements read lazily whatever the mode: a cursor holds no more than its current row.
    std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params, ReadMode) override {
        // Flag 0: a one-shot statement, unlike SqliteStatement's persistent one.
        StatementHandle stmt = db_->prepare(sql, 0);
        std::string context = StatementContext("executing", sql);
        // The cursor steps on after the caller's values are gone: SQLite keeps copies.
        BindValues(*db_, stmt.get(), params, SQLITE_TRANSIENT, context);
        // The cursor holds its own share of db_, so it stays valid even if the session is
        // destroyed first.
        return std::make_unique<SqliteCursor>(db_, std::move(stmt), std::move(context));
    }

    std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) override {
        StatementHandle stmt = db_->prepare(sql, 0);
        const std::string context = StatementContext("executing", sql);
        // SQLITE_STATIC is enough here: the statement runs to its end while params is still alive.
        BindValues(*db_, stmt.get(), params, SQLITE_STATIC, context);
        return db_->runToEnd(stmt.get(), context);
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<SqliteStatement>(db_, sql);
    }

    void setAutoCommit(bool on) override { db_->setAutoCommit(on); }
    void endTransaction(bool commit) override { db_->endTransaction(commit); }
    // Asks the connection itself, so the answer is right whichever way the failed statement left
    // the transaction.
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

    std::optional<SiblingNames> reachSibling(const DatabaseIdentity& other) override {
        // Only another database file can be attached; any other kind of database gives nothing.
        if (other.kind != DatabaseIdentity::Kind::File) return std::nullopt;
        return AttachSibling(*db_, other);
    }
    void leaveSibling() override { DetachSibling(*db_); }
    std::vector<DeclaredColumn> declaredColumns(const std::string& table) override {
        return SqliteDeclaredColumns(*db_, table);
    }

private:
    // Shared so that cursors and SqliteStatements keep the connection open after the session ends.
    std::shared_ptr<SqliteDb> db_;
    ServerTraits traits_;
    DatabaseIdentity identity_;
};

}  // namespace

std::unique_ptr<Session> OpenSqliteSession(const std::string& path, const Timeouts& timeouts) {
    return std::make_unique<SqliteSession>(path, timeouts);
}

}  // namespace dbaccess
