/*
 * Owns one engine Session at a time and guards the swap with a mutex, so that interrupt() can
 * reach the session from another thread. It keeps the last credentials, so that session(),
 * ensureConnected and openLike reconnect without the pre-connect hook. Queries register with
 * attach; close releases their statements and the destructor detaches them. A transaction turns
 * autocommit off at begin and back on at commit or rollback. inTransaction_ is cleared before the
 * server call, so a failed end still leaves no transaction open.
 */
#include "dbaccess/Connection.h"

#include "dbaccess/ConnectTarget.h"
#include "dbaccess/Engines.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"

namespace dbaccess {

std::vector<std::string> Connection::KnownDataSources() { return dbaccess::KnownDataSources(); }

Connection::Connection() = default;

Connection::~Connection() {
    // close() may throw, and a destructor must not let that escape.
    try {
        close();
    } catch (...) {
        // A failed disconnect leaves nothing to do: the session is freed regardless.
    }
    // Iterates a copy of queries_, so the loop does not rely on the set staying unchanged while
    // each query is told the connection is gone.
    for (Query* query : std::set<Query*>(queries_)) query->setConnection(nullptr);
}

void Connection::setConnectionString(const std::string& text) {
    if (connected()) throw Error("Cannot change the connection string of an open connection");
    connectionString_ = text;
}

void Connection::open() {
    if (connected()) return;
    // Parses before the hook runs, so the hook sees the User ID and Password from the string.
    settings_ = ParseConnectionString(connectionString_);
    ConnectEvent event;
    event.connectionString = connectionString_;
    event.userName = FindKey(settings_, "User ID");
    event.password = FindKey(settings_, "Password");
    if (willConnect_) willConnect_(event);
    // Parses again only when the hook rewrote the string.
    if (event.connectionString != connectionString_) {
        connectionString_ = event.connectionString;
        settings_ = ParseConnectionString(connectionString_);
    }
    connectWith(event.userName, event.password);
}

void Connection::openLike(const Connection& model) {
    if (connected()) throw Error("Cannot reopen an open connection like another");
    connectionString_ = model.connectionString_;
    settings_ = model.settings_;
    timeouts_ = model.timeouts_;
    connectWith(model.lastUser_, model.lastPassword_);
}

void Connection::ensureConnected() {
    // Closes a lost session first, so the next line replaces it.
    if (connected() && session_->lost()) close();
    if (!connected()) connectWith(lastUser_, lastPassword_);
}

void Connection::connectWith(const std::string& user, const std::string& password) {
    // connectWith runs only while closed, so a throwing OpenSession leaves the connection closed
    // and the stored credentials unchanged.
    replaceSession(OpenSession(TargetOf(settings_, user, password, timeouts_)));
    lastUser_ = user;
    lastPassword_ = password;
    inTransaction_ = false;
}

void Connection::replaceSession(std::unique_ptr<Session> session) {
    {
        const std::lock_guard<std::mutex> lock(sessionMutex_);
        session_.swap(session);
    }
    session.reset();  // the old one disconnects outside the lock, which interrupt() waits for
}

void Connection::interrupt() {
    const std::lock_guard<std::mutex> lock(sessionMutex_);
    if (session_) session_->interrupt();
}

Session& Connection::session() {
    if (!connected()) connectWith(lastUser_, lastPassword_);
    return *session_;
}

const DatabaseIdentity& Connection::identity() { return session().identity(); }

const ServerTraits& Connection::traits() const {
    // Gives a closed connection a reference to a default traits object.
    static const ServerTraits kUnconnected;
    return session_ ? session_->traits() : kUnconnected;
}

std::string Connection::engineName() const { return session_ ? session_->engineName() : std::string(); }

void Connection::close() {
    if (!connected()) return;
    for (Query* query : queries_) query->releaseStatement();
    inTransaction_ = false;
    replaceSession(nullptr);
}

std::vector<std::string> Connection::tableNames() { return session().tableNames(); }

std::vector<ColumnInfo> Connection::tableColumns(const std::string& table) {
    // "where 1=0" returns no rows, only the columns. The table name goes into the SQL as given.
    return session().query("Select * from " + table + " where 1=0", {}, ReadMode::Buffered)->columns();
}

std::vector<std::string> Connection::primaryKey(const std::string& table) { return session().primaryKey(table); }

std::vector<std::string> Connection::uniqueKey(const std::string& table) {
    std::vector<std::string> key = primaryKey(table);
    // Falls back to the first unique index only when there is no primary key.
    return key.empty() ? session().firstUniqueIndex(table) : key;
}

std::vector<std::string> Connection::notNullColumns(const std::string& table) {
    return session().notNullColumns(table);
}

void Connection::beginTransaction() {
    if (inTransaction_) throw Error("A transaction is already open");
    session().setAutoCommit(false);
    inTransaction_ = true;
}

void Connection::commit() {
    if (!inTransaction_) throw Error("No transaction is open");
    inTransaction_ = false;
    try {
        session_->endTransaction(true);
    } catch (const Error&) {
        try {
            session_->endTransaction(false);
            session_->setAutoCommit(true);
        } catch (const Error&) {
            // The connection that failed the commit may be gone; the commit's error is the one to tell.
        }
        throw;
    }
    session_->setAutoCommit(true);
}

void Connection::rollback() {
    if (!inTransaction_) throw Error("No transaction is open");
    inTransaction_ = false;
    session_->endTransaction(false);
    session_->setAutoCommit(true);
}

std::string Connection::quoteIdentifier(const std::string& name) const {
    const std::string& quote = traits().identifierQuote;
    if (quote.empty()) return name;
    std::string quoted = quote;
    for (char c : name) {
        quoted += c;
        // Doubles the quote character inside the name: with a quote of ", a"b becomes "a""b".
        if (std::string(1, c) == quote) quoted += c;
    }
    return quoted + quote;
}

}  // namespace dbaccess
