#include "dbaccess/sqlite/SqliteDb.h"

#include <cctype>

#include "dbaccess/ErrorKinds.h"

namespace dbaccess {
namespace {

// SQLSTATE-like codes for the failures the layer tells apart.
std::string SqlStateOf(int rc, bool transactionLost) {
    // Class 40: the transaction is gone, not just the statement (SQLITE_FULL, SQLITE_IOERR,
    // SQLITE_NOMEM and SQLITE_CORRUPT may roll it back).
    if (transactionLost) return "40003";
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT: return "23000";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "HYT00";
        default: return "HY000";
    }
}

bool IsBlank(const char* text) {
    for (; *text != '\0'; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)) && *text != ';') return false;
    return true;
}

}  // namespace

SqliteDb::SqliteDb(const std::string& path, std::chrono::milliseconds lockWait) {
    // One thread uses a connection at a time, so SQLite's own locking of it is not needed.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, static_cast<int>(lockWait.count()));
        // A file that is no database fails only when first read: read it now.
        rc = sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const Error failure("[08001] Cannot open the SQLite database " + path + ": " + sqlite3_errmsg(db_), "08001");
        sqlite3_close_v2(db_);
        throw failure;
    }
}

SqliteDb::~SqliteDb() {
    // Closes once the last statement is finalized.
    sqlite3_close_v2(db_);
}

Error SqliteDb::error(int rc, const std::string& context, bool transactionLost) const {
    const std::string state = SqlStateOf(rc, transactionLost);
    const long code = rc & 0xff;
    return Error("[" + state + "] " + sqlite3_errmsg(db_) + " (" + context + ")", state, code,
                 KindOf(ErrorCodes::Sqlite, state, code));
}

StatementHandle SqliteDb::prepare(const std::string& sql, unsigned flags) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const std::string context = StatementContext("preparing", sql);
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, flags, &raw, &tail);
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK) throw error(rc, context);
    if (stmt == nullptr || (tail != nullptr && !IsBlank(tail)))
        throw Error("[HY000] Exactly one statement expected (" + context + ")", "HY000");
    return stmt;
}

bool SqliteDb::step(sqlite3_stmt* stmt, const std::string& context) {
    if (!sqlite3_stmt_busy(stmt)) ensureTransaction();
    const bool hadTransaction = !sqlite3_get_autocommit(db_);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const Error failure = error(rc, context, hadTransaction && sqlite3_get_autocommit(db_));
    sqlite3_reset(stmt);
    throw failure;
}

std::int64_t SqliteDb::runToEnd(sqlite3_stmt* stmt, const std::string& context) {
    // Reset and cleared whatever happens, so no value is kept past the call.
    struct Done {
        sqlite3_stmt* stmt;
        ~Done() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } done{stmt};
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    while (step(stmt, context)) {
    }
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE: a statement
    // that changed nothing (DDL among them) must not report it.
    return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes64(db_);
}

void SqliteDb::setAutoCommit(bool on) {
    if (on && !sqlite3_get_autocommit(db_)) exec("COMMIT", "switching autocommit on");
    autoCommit_ = on;
}

void SqliteDb::endTransaction(bool commit) {
    // Nothing is open when no statement ran since the last end, or an error rolled it back.
    if (sqlite3_get_autocommit(db_)) return;
    exec(commit ? "COMMIT" : "ROLLBACK", commit ? "committing the transaction" : "rolling back the transaction");
}

void SqliteDb::ensureTransaction() {
    if (!autoCommit_ && sqlite3_get_autocommit(db_)) exec("BEGIN", "starting a transaction");
}

void SqliteDb::exec(const char* sql, const std::string& context) {
    const bool hadTransaction = !sqlite3_get_autocommit(db_);
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw error(rc, context, hadTransaction && sqlite3_get_autocommit(db_));
}

}  // namespace dbaccess
