/*
 * Opens and runs a MariaDB or MySQL connection through the Connector/C client library.
 * OpenMariaDbSession reads the connection's settings through Settings, sets the client options and
 * connects. It then tells MariaDB from MySQL by the server's version text and builds a
 * MariaDbSession, which must ask the server for its facts before it is used. The session executes
 * statements through ParamBinding and MariaDbCursor, hands reusable ones to MariaDbStatement and
 * answers catalog questions with queries on information_schema. A duplicated socket lets another
 * thread break a blocked call.
 */
#include "dbaccess/mariadb/MariaDbSession.h"

#include <mysql.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Names.h"
#include "dbaccess/mariadb/MariaDbCall.h"
#include "dbaccess/mariadb/MariaDbCursor.h"
#include "dbaccess/mariadb/MariaDbParams.h"
#include "dbaccess/mariadb/MariaDbSiblings.h"
#include "dbaccess/mariadb/MariaDbStatement.h"
#include "dbaccess/servers/MariaDbServer.h"
#include "dbaccess/servers/ServerDescriptions.h"

namespace dbaccess {
namespace {

// MariaDB servers run a parameter array in one round trip from 10.2.6 on.
constexpr unsigned long kFirstBulkServer = 100206;

// A setting of the target: the connection string's value, else the data source's, trying
// each of the names drivers know it by.
class Settings {
public:
    explicit Settings(const ConnectTarget& target) : target_(target) {}

    // The connection string is searched under every name before the data source, so any of its
    // names wins, and an empty value counts as not set. Example: with UID in the connection string
    // and USER in the data source, get({"USER", "UID"}) returns the UID value.
    std::string get(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            if (std::string value = FindKey(target_.attributes, name); !value.empty()) return value;
        for (const char* name : names)
            if (std::string value = FindKey(target_.dataSourceSettings, name); !value.empty()) return value;
        return {};
    }
    bool on(std::initializer_list<const char*> names) const {
        const std::string value = get(names);
        // Only "1", or a value SameName matches to "yes" or "true", switches a setting on; an
        // absent setting is off.
        return value == "1" || SameName(value, "yes") || SameName(value, "true");
    }

private:
    const ConnectTarget& target_;
};

// An empty setting goes to the client library as null, so that it applies its own default.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

struct MysqlCloser {
    // Lets unique_ptr close the handle, also when connecting fails after mysql_init.
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};

class MariaDbSession : public Session {
public:
    MariaDbSession(std::unique_ptr<MYSQL, MysqlCloser> mysql, ServerTraits traits, bool bulk)
        : mysql_(std::move(mysql)), traits_(std::move(traits)), bulk_(bulk) {
        // A socket of its own on the connection, which stays valid whatever the client library
        // does with its own, so that interrupt() can shut the connection down from another thread.
        const my_socket socket = mysql_get_socket(mysql_.get());
        // dup gives a second descriptor of the same socket, and shutdown on it acts on the
        // connection itself; it stays open until the destructor closes it, and -1 marks a
        // connection without a socket.
        socketCopy_ = socket == MARIADB_INVALID_SOCKET ? -1 : ::dup(socket);
    }
    ~MariaDbSession() override {
        if (socketCopy_ >= 0) ::close(socketCopy_);
    }

    // Strict mode on, and what the server is, asked once.
    void describeDatabase() {
        // Runs queries through this session, so it can only come after construction;
        // OpenMariaDbSession calls it before handing the session out.
        const MariaDbFacts facts = SetUpMariaDbSession(*this);
        identity_ = facts.identity;
        traits_.maxPacketBytes = facts.maxPacketBytes;
    }

    const ServerTraits& traits() const override { return traits_; }
    std::string engineName() const override {
        return std::string("MariaDB Connector/C ") + mysql_get_client_info() + " (native)";
    }
    const DatabaseIdentity& identity() const override { return identity_; }

    std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params,
                                  ReadMode mode) override {
        // The cursor takes over the executed statement and reads its rows as the mode asks.
        return std::make_unique<MariaDbCursor>(executePrepared(sql, params), mode);
    }

    std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) override {
        if (!params.empty()) {
            // The statement is freed when stmt goes out of scope, after its affected row count is
            // read.
            StatementHandle stmt = executePrepared(sql, params);
            return static_cast<std::int64_t>(mysql_stmt_affected_rows(stmt.get()));
        }
        MYSQL* mysql = mysql_.get();
        // Without parameters the text goes as it is, which may hold several statements, as the
        // connection was opened with CLIENT_MULTI_RESULTS.
        if (mysql_real_query(mysql, sql.data(), sql.size()) != 0)
            RaiseConnectionError(mysql, StatementContext("executing", sql));
        // The count comes from the first result, before the others are drained.
        const auto affected = static_cast<std::int64_t>(mysql_affected_rows(mysql));
        // Every further result is read and freed, or the connection would stay busy with them and
        // refuse the next command; mysql_next_result returns 0 while another result follows.
        do {
            mysql_free_result(mysql_store_result(mysql));
        } while (mysql_next_result(mysql) == 0);
        return affected;
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<MariaDbStatement>(mysql_.get(), sql, bulk_);
    }

    void setAutoCommit(bool on) override {
        if (mysql_autocommit(mysql_.get(), on) != 0)
            RaiseConnectionError(mysql_.get(), on ? "switching autocommit on" : "starting a transaction");
    }

    void endTransaction(bool commit) override {
        if ((commit ? mysql_commit(mysql_.get()) : mysql_rollback(mysql_.get())) != 0)
            RaiseConnectionError(mysql_.get(), commit ? "committing the transaction" : "rolling back the transaction");
    }

    // The transaction counts as still open unless the error is of a kind that rolls the whole
    // transaction back.
    bool transactionOpenAfter(const Error& error) override { return !RollsBackTransaction(ErrorCodes::MariaDb, error); }

    // The client library closes its socket when the connection fails or times out.
    bool lost() override { return interrupted_ || mysql_get_socket(mysql_.get()) == MARIADB_INVALID_SOCKET; }

    // A call blocked on the server (even a frozen one) returns at once with a lost connection.
    void interrupt() override {
        // The flag is set first, so lost() reports the connection lost even while the client
        // library's socket still looks valid.
        interrupted_ = true;
        if (socketCopy_ >= 0) ::shutdown(socketCopy_, SHUT_RDWR);
    }

    std::vector<std::string> tableNames() override {
        return texts("select table_name from information_schema.tables where table_schema = database()", {});
    }

    std::vector<std::string> primaryKey(const std::string& table) override {
        return texts(
            "select column_name from information_schema.key_column_usage where table_schema = database()"
            " and table_name = ? and constraint_name = 'PRIMARY' order by ordinal_position",
            table);
    }

    std::vector<std::string> firstUniqueIndex(const std::string& table) override {
        // The smallest index name among the unique indexes picks one index, and its columns come
        // in their order within it; both markers take the table name.
        return texts(
            "select column_name from information_schema.statistics where table_schema = database()"
            " and table_name = ? and non_unique = 0 and index_name = (select min(index_name) from"
            " information_schema.statistics where table_schema = database() and table_name = ?"
            " and non_unique = 0) order by seq_in_index",
            table, 2);
    }

    std::vector<std::string> notNullColumns(const std::string& table) override {
        return texts(
            "select column_name from information_schema.columns where table_schema = database()"
            " and table_name = ? and is_nullable = 'NO'",
            table);
    }

    std::optional<SiblingNames> reachSibling(const DatabaseIdentity& other) override {
        return MariaDbSibling(identity_, other);
    }
    std::vector<DeclaredColumn> declaredColumns(const std::string& table) override {
        return MariaDbDeclaredColumns(*this, table);
    }

private:
    StatementHandle executePrepared(const std::string& sql, const std::vector<BoundValue>& params) {
        StatementHandle stmt = PrepareStatement(mysql_.get(), sql);
        ParamBinding binding;
        // All params go in one row, each to the next marker.
        if (!params.empty()) binding.bindInSequence(stmt.get(), {&params});
        if (mysql_stmt_execute(stmt.get()) != 0) RaiseStatementError(stmt.get(), StatementContext("executing", sql));
        return stmt;
    }

    // The first column of every row of a catalog query, its "?" markers all bound to `table`.
    std::vector<std::string> texts(const std::string& sql, const std::string& table, int markers = 1) {
        std::vector<BoundValue> params;
        // An empty table binds nothing, which is how tableNames runs its query without markers.
        for (int i = 0; i < markers && !table.empty(); ++i) params.push_back(ValueOf(Param::text(table)));
        std::unique_ptr<Cursor> cursor = query(sql, params, ReadMode::Buffered);
        std::vector<Field> row = FieldsFor(*cursor);
        std::vector<std::string> values;
        while (cursor->fetch(row)) values.push_back(row.front().asString());
        return values;
    }

    std::unique_ptr<MYSQL, MysqlCloser> mysql_;
    ServerTraits traits_;
    DatabaseIdentity identity_;
    bool bulk_;
    int socketCopy_ = -1;
    // Atomic because interrupt() may set it from another thread while the session's own thread
    // reads it.
    std::atomic<bool> interrupted_{false};
};

}  // namespace

std::unique_ptr<Session> OpenMariaDbSession(const ConnectTarget& target) {
    const Settings settings(target);
    std::unique_ptr<MYSQL, MysqlCloser> owned(mysql_init(nullptr));
    MYSQL* mysql = owned.get();
    if (!mysql) throw Error("Cannot start a MariaDB client connection");
    // utf8mb4 is the character set unless CHARSET names another.
    const std::string charset = settings.get({"CHARSET"}).empty() ? "utf8mb4" : settings.get({"CHARSET"});
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, charset.c_str());
    // The timeouts' counts go to the options as seconds, and the read and write timeouts share one
    // value.
    const auto connectSeconds = static_cast<unsigned int>(target.timeouts.connect.count());
    const auto ioSeconds = static_cast<unsigned int>(target.timeouts.io.count());
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &ioSeconds);
    mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &ioSeconds);
    // Image data does not compress: the compressed protocol only where the data source asks for it.
    if (settings.on({"COMPRESS"})) mysql_optionsv(mysql, MYSQL_OPT_COMPRESS, nullptr);
    const std::string sslKey = settings.get({"SSLKEY"}), sslCert = settings.get({"SSLCERT"}),
                      sslCa = settings.get({"SSLCA"}), sslCaPath = settings.get({"SSLCAPATH"}),
                      sslCipher = settings.get({"SSLCIPHER"});
    // SSL is set up only when at least one of its five settings is given; the ones not given go as
    // null.
    if (!sslKey.empty() || !sslCert.empty() || !sslCa.empty() || !sslCaPath.empty() || !sslCipher.empty())
        mysql_ssl_set(mysql, OrNull(sslKey), OrNull(sslCert), OrNull(sslCa), OrNull(sslCaPath), OrNull(sslCipher));
    if (settings.on({"SSLVERIFY"})) {
        const my_bool verify = 1;
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }

    // The login's user and password as they are, never trimmed; the data source's otherwise.
    const bool loginGiven = !target.user.empty() || !target.password.empty();
    // A login with either part given is used whole, so a password alone comes with an empty user,
    // which OrNull passes as null.
    const std::string user = loginGiven ? target.user : settings.get({"USER", "UID"});
    const std::string password = loginGiven ? target.password : settings.get({"PASSWORD", "PWD"});
    const std::string host = settings.get({"SERVER"}), database = settings.get({"DATABASE", "DB"}),
                      socket = settings.get({"SOCKET"}), port = settings.get({"PORT"});
    // A missing port becomes 0, leaving the port to the library; strtoul reads the digits up to
    // the first other character.
    if (!mysql_real_connect(mysql, OrNull(host), OrNull(user), password.c_str(), OrNull(database),
                            port.empty() ? 0 : static_cast<unsigned int>(std::strtoul(port.c_str(), nullptr, 10)),
                            OrNull(socket), CLIENT_MULTI_RESULTS))
        RaiseConnectionError(mysql, "connecting to data source '" + target.dataSource + "'");

    const std::string server = mysql_get_server_info(mysql);
    // A server whose version text has no "MariaDB" in it is taken as MySQL.
    const bool mariadb = server.find("MariaDB") != std::string::npos;
    ServerTraits traits = DescribeServer(mariadb ? "MariaDB" : "MySQL");
    // mysql_get_server_version gives major*10000 + minor*100 + patch, so 10.5.3 reads as 100503
    // and runs parameter arrays in bulk; MySQL never does.
    const bool bulk = mariadb && mysql_get_server_version(mysql) >= kFirstBulkServer;
    auto session = std::make_unique<MariaDbSession>(std::move(owned), std::move(traits), bulk);
    session->describeDatabase();
    return session;
}

}  // namespace dbaccess
