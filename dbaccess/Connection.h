#pragma once
// A connection to an ODBC data source, configured by the connection string the rest of the
// system builds:
//   "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=NAME[;User ID=U][;Password=P]"
// Data Source names the ODBC data source (or the path of an existing SQLite database file);
// user and password come from the string or from the pre-connect hook; further keys
// (Option, Database, ...) go to the driver. Every value is quoted by the ODBC rules.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Field.h"
#include "dbaccess/ServerTraits.h"
#include "dbaccess/Timeouts.h"

namespace dbaccess {

class Query;
class Session;

// What the pre-connect hook receives; it may change any of it (the converter changes only
// user name and password).
struct ConnectEvent {
    std::string connectionString;
    std::string userName;
    std::string password;
    long options = 0;
    int eventStatus = 0;
};

class Connection {
public:
    using WillConnectHook = std::function<void(ConnectEvent&)>;

    // The data sources a connection can name, in the driver manager's order (user and system
    // data sources alike, whichever engine then serves them); empty when it knows none.
    static std::vector<std::string> KnownDataSources();

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Only while closed.
    void setConnectionString(const std::string& text);
    const std::string& connectionString() const { return connectionString_; }
    void setWillConnect(WillConnectHook hook) { willConnect_ = std::move(hook); }
    // How long connecting and each call may wait for the server; used from the next connect.
    void setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }
    const Timeouts& timeouts() const { return timeouts_; }

    // Runs the pre-connect hook, then connects. A failure raises dbaccess::Error with the driver's
    // diagnostics and leaves the connection closed.
    void open();
    bool connected() const { return static_cast<bool>(session_); }
    // Opens this closed connection to the database `model` reached, as `model` was opened: its
    // connection string, timeouts and credentials, without the pre-connect hook, so that nobody is
    // asked again. For further connections of one run.
    void openLike(const Connection& model);
    // Closes every query of this connection, rolls back an open transaction, disconnects.
    void close();

    // All table names, system tables included.
    std::vector<std::string> tableNames();
    // The columns of a table, as a statement that reads it describes them; reads no row.
    std::vector<ColumnInfo> tableColumns(const std::string& table);

    // Transactions: autocommit is on unless a transaction is open.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Primary key columns of a table, in key order; empty when it has none or the driver cannot tell.
    std::vector<std::string> primaryKey(const std::string& table);
    // The primary key, else the columns of the table's first unique index, else nothing.
    std::vector<std::string> uniqueKey(const std::string& table);

    // Columns of a table declared NOT NULL.
    std::vector<std::string> notNullColumns(const std::string& table);

    // What the server does, learnt at connect.
    const ServerTraits& traits() const;
    // The engine and driver that serve the connection, for messages; empty while closed.
    std::string engineName() const;
    // The database reached; connects a closed connection first.
    const DatabaseIdentity& identity();
    // Quotes an identifier with the server's identifier quote character.
    std::string quoteIdentifier(const std::string& name) const;

    // The engine's session, for the layer's own statements; connects a closed connection first.
    Session& session();
    // Connects a closed connection again with the stored string and the last credentials,
    // without the hook. A session whose connection is gone (lost, timed out or interrupted) is
    // closed first, so that it is replaced; nothing happens to a working one.
    void ensureConnected();
    // From another thread: makes a call blocked on this connection end soon with an error.
    void interrupt();

private:
    friend class Query;
    void attach(Query* query) { queries_.insert(query); }
    void detach(Query* query) { queries_.erase(query); }
    void connectWith(const std::string& user, const std::string& password);
    void replaceSession(std::unique_ptr<Session> session);

    std::string connectionString_;
    KeyValues settings_;  // the connection string, parsed once per open
    WillConnectHook willConnect_;
    std::string lastUser_, lastPassword_;
    Timeouts timeouts_;
    std::unique_ptr<Session> session_;
    std::mutex sessionMutex_;  // session_ changes while interrupt() may use it
    bool inTransaction_ = false;
    std::set<Query*> queries_;
};

}  // namespace dbaccess
