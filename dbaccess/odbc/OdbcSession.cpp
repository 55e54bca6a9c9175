/*
 * Opens an ODBC connection and wraps it as a Session. OpenOdbcSession builds the connection string
 * from the target, sets the timeouts, connects, reads what the driver says of itself, and then
 * asks the new session to describe its database. The session owns the connection handle. It shares
 * one OdbcLink with every cursor and statement it makes; through that link errors are read, the
 * query timeout is set and a running call can be cancelled. query and execute run each SQL on a
 * new statement handle, while the catalog methods use the ODBC catalog functions with the catalog
 * that the quirks call for.
 */
#include "dbaccess/odbc/OdbcSession.h"

#include <odbcinst.h>

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/odbc/Binding.h"
#if CONVERTER_FREETDS_BULK
#include "dbaccess/odbc/BulkCopy.h"
#endif
#include "dbaccess/odbc/DataSources.h"
#include "dbaccess/odbc/DriverQuirks.h"
#include "dbaccess/odbc/OdbcCall.h"
#include "dbaccess/odbc/OdbcCursor.h"
#include "dbaccess/odbc/OdbcLink.h"
#include "dbaccess/odbc/OdbcStatement.h"
#include "dbaccess/servers/MariaDbServer.h"
#include "dbaccess/servers/PostgreSqlServer.h"
#include "dbaccess/servers/SqlServer.h"
#include "dbaccess/servers/SqliteServer.h"

namespace dbaccess {
namespace {

// Rows in one bulk load at most (within the batches' byte budget).
constexpr std::size_t kRowsPerLoad = 5000;

// Gives an empty string when SQLGetInfo fails. An answer longer than the buffer still counts as a
// success and comes back cut to 255 characters.
std::string GetInfoText(SQLHDBC dbc, SQLUSMALLINT info) {
    char buffer[256] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, info, buffer, sizeof buffer, &length))) return {};
    return buffer;
}

// Reads the text of one column of the current row of a catalog result; empty when null.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
    // A value longer than 511 characters is still read as a success, but only the part that fits
    // in the buffer comes back.
    char text[512] = {0};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_CHAR, text, sizeof text, &indicator)) ||
        indicator == SQL_NULL_DATA)
        return {};
    return text;
}

// Neither the return code nor the indicator is looked at, so a null or failed read gives the 0 the
// value started with.
short ShortColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    SQLGetData(stmt, column, SQL_C_SSHORT, &value, 0, &indicator);
    return value;
}

// A Session over one connection handle. Its traits and quirks are fixed in the constructor, and
// its identity is fixed by describeDatabase.
class OdbcSession : public Session {
public:
    // `rowPerStatement`: rows are written one to a statement, never loaded or sent in arrays.
    OdbcSession(OdbcHandle dbc, DriverInfo driver, const Timeouts& timeouts, bool rowPerStatement)
        : dbc_(std::move(dbc)), driver_(std::move(driver)) {
        // DescribeDriver picks the server traits and driver quirks from what the driver reported.
        // The row-per-statement choice then overrides two of those quirks.
        DescribedDriver described = DescribeDriver(driver_);
        traits_ = std::move(described.server);
        quirks_ = described.quirks;
        if (rowPerStatement) {
            quirks_.manyRows = ManyRows::OneByOne;
            quirks_.bulkCopy = false;
        }
        // The link is built last because it takes the error codes from traits_ and the bind style,
        // cancel ability and timeout rule from quirks_. timeouts.io only becomes a query timeout
        // where the quirks say the driver waits for an answer.
        link_ = std::make_shared<OdbcLink>(dbc_.get(), traits_.errorCodes, quirks_, timeouts.io);
    }
    ~OdbcSession() override {
        // Any open transaction is rolled back first, because ODBC refuses to disconnect while a
        // manual-commit transaction is open. Return codes are ignored, since a destructor cannot
        // raise.
        SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        SQLDisconnect(dbc_.get());
    }

    // What the database is, asked once: MariaDB/MySQL sessions are put in strict mode too.
    void describeDatabase() {
        // The server-specific lookups run queries through this session itself, so this must be
        // called after construction, as OpenOdbcSession does.
        switch (traits_.errorCodes) {
            case ErrorCodes::MariaDb: {
                const MariaDbFacts facts = SetUpMariaDbSession(*this);
                identity_ = facts.identity;
                // The server's max_allowed_packet replaces whatever packet limit the traits came
                // with.
                traits_.maxPacketBytes = facts.maxPacketBytes;
                break;
            }
            case ErrorCodes::Sqlite: identity_ = SqliteIdentity(*this); break;
            case ErrorCodes::PostgreSql: identity_ = PostgreSqlIdentity(*this); break;
            case ErrorCodes::SqlServer: identity_ = SqlServerIdentity(*this); break;
            case ErrorCodes::Generic:
                // A generic driver gets a Server identity only when it names its server; otherwise
                // the identity keeps its defaults.
                if (const std::string server = GetInfoText(dbc_.get(), SQL_SERVER_NAME); !server.empty()) {
                    identity_.kind = DatabaseIdentity::Kind::Server;
                    identity_.server = server;
                    identity_.database = GetInfoText(dbc_.get(), SQL_DATABASE_NAME);
                }
                break;
        }
    }

    const ServerTraits& traits() const override { return traits_; }
    // For example, "ODBC: " followed by the driver name, a space and its version.
    std::string engineName() const override { return "ODBC: " + driver_.driverName + " " + driver_.driverVersion; }
    const DatabaseIdentity& identity() const override { return identity_; }

    std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params, ReadMode) override {
        // The cursor takes over the executed statement handle and shares the link, so it reads its
        // errors with the same codes.
        return std::make_unique<OdbcCursor>(run(sql, params), traits_.enforcesDeclaredSizes, quirks_, link_);
    }

    std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) override {
        OdbcHandle stmt = run(sql, params);
        // Stays -1 when SQLRowCount fails. A driver can also set -1 itself when it cannot tell how
        // many rows were affected.
        SQLLEN count = -1;
        SQLRowCount(stmt.get(), &count);
        return count;
    }

    std::unique_ptr<Statement> prepareBulk(const std::string& table, const std::vector<ColumnInfo>& columns,
                                           const std::string& insertSql) override {
#if CONVERTER_FREETDS_BULK
        // A bulk copy is made only in FreeTDS-bulk builds, where the quirks allow it and no
        // refused load has spent the connection. It is given a prepared insert statement as well.
        // In every other case the answer is nullptr.
        if (quirks_.bulkCopy && !link_->bulkCopiesSpent())
            return std::make_unique<OdbcBulkCopy>(dbc_.get(), link_, table, columns, prepare(insertSql));
#endif
        return nullptr;
    }

    // A bulk load costs a few round trips of its own: its batches are larger.
    std::size_t rowsPerBatch() const override { return quirks_.bulkCopy ? kRowsPerLoad : Session::rowsPerBatch(); }

    // Every statement shares the link, and runMany sends rows in the way the constructor chose,
    // OneByOne when rows go one to a statement.
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<OdbcStatement>(dbc_.get(), sql, link_, quirks_.manyRows,
                                               traits_.keepsTransactionOnStatementError);
    }

    void setAutoCommit(bool on) override {
        // Turning autocommit off is what begins a transaction, hence the error context.
        link_->check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                     SQL_HANDLE_DBC, dbc_.get(), on ? "switching autocommit on" : "starting a transaction");
    }

    void endTransaction(bool commit) override {
        const char* context = commit ? "committing the transaction" : "rolling back the transaction";
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
        // For SQLite only, a failed rollback does not raise; it resynchronizes the driver instead.
        // A failed commit, or a failure on any other server, raises through check.
        if (!commit && !SQL_SUCCEEDED(rc) && traits_.errorCodes == ErrorCodes::Sqlite) return resyncRolledBack();
        link_->check(rc, SQL_HANDLE_DBC, dbc_.get(), context);
    }

    // SQL Server keeps its transaction after most errors and ends it after some: it is asked.
    bool transactionOpenAfter(const Error& error) override {
        // Errors that roll the transaction back end it. Only SQL Server is asked whether its
        // transaction is still open; on other servers it is taken as open.
        if (RollsBackTransaction(traits_.errorCodes, error)) return false;
        return traits_.errorCodes != ErrorCodes::SqlServer || SqlServerTransactionOpen(*this);
    }

    // Drivers that cannot tell are taken as connected. A connection whose bulk copies are spent
    // is taken as lost too: only a new one loads again.
    bool lost() override {
        // The connection-dead check repeats the one OdbcLink uses to classify errors.
        if (link_->bulkCopiesSpent()) return true;
        SQLUINTEGER dead = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
               dead == SQL_CD_TRUE;
    }

    // Meant for another thread: it reaches only a call made while a Running marker is alive.
    void interrupt() override { link_->cancel(); }

    std::vector<std::string> tableNames() override {
        Catalog catalog = currentCatalog();
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        // Unlike the other catalog methods, a failure here raises instead of giving an empty list.
        link_->check(SQLTables(stmt.get(), catalog.name(), catalog.length(), nullptr, 0, nullptr, 0, nullptr, 0),
                     SQL_HANDLE_STMT, stmt.get(), "listing tables");
        std::vector<std::string> names;
        while (link_->check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get(), "listing tables") != SQL_NO_DATA)
            if (std::string name = TextColumn(stmt.get(), 3); !name.empty()) names.push_back(std::move(name));
        return names;
    }

    std::vector<std::string> primaryKey(const std::string& table) override {
        Catalog catalog = currentCatalog();
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::pair<short, std::string>> columns;
        // If the call fails, the key is empty. Column 4 is COLUMN_NAME and column 5 is KEY_SEQ.
        if (SQL_SUCCEEDED(SQLPrimaryKeys(stmt.get(), catalog.name(), catalog.length(), nullptr, 0,
                                         (SQLCHAR*)table.c_str(), SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.get())))
                if (std::string name = TextColumn(stmt.get(), 4); !name.empty())
                    columns.emplace_back(ShortColumn(stmt.get(), 5), std::move(name));
        // Sorting by KEY_SEQ puts the columns in key order. For example, (2, "b") and (1, "a")
        // give ["a", "b"].
        std::sort(columns.begin(), columns.end());
        std::vector<std::string> key;
        for (auto& column : columns) key.push_back(std::move(column.second));
        return key;
    }

    std::vector<std::string> firstUniqueIndex(const std::string& table) override {
        Catalog catalog = currentCatalog();
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::string> key;
        // Asks only for unique indexes, with SQL_QUICK so the driver need not compute exact
        // statistics. A failed call gives an empty key.
        if (!SQL_SUCCEEDED(SQLStatistics(stmt.get(), catalog.name(), catalog.length(), nullptr, 0,
                                         (SQLCHAR*)table.c_str(), SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK)))
            return key;
        std::string firstIndex;
        while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
            const short nonUnique = ShortColumn(stmt.get(), 4);
            const std::string index = TextColumn(stmt.get(), 6), column = TextColumn(stmt.get(), 9);
            // Column 4 is NON_UNIQUE, 6 is INDEX_NAME and 9 is COLUMN_NAME. The table-statistics
            // row has no index name and is skipped here.
            if (nonUnique != 0 || index.empty() || column.empty()) continue;
            if (firstIndex.empty()) firstIndex = index;
            // The result comes sorted by index name and then by ordinal, so the columns of the
            // first index are consecutive. Rows idxA(a), idxA(b), idxB(c) give [a, b].
            if (firstIndex != index) break;
            key.push_back(column);
        }
        return key;
    }

    std::vector<std::string> notNullColumns(const std::string& table) override {
        Catalog catalog = currentCatalog();
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::string> names;
        if (SQL_SUCCEEDED(SQLColumns(stmt.get(), catalog.name(), catalog.length(), nullptr, 0, (SQLCHAR*)table.c_str(),
                                     SQL_NTS, nullptr, 0)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.get())))
                if (ShortColumn(stmt.get(), 11) == SQL_NO_NULLS) names.push_back(TextColumn(stmt.get(), 4));
        return names;
    }

private:
    // The catalog argument of the catalog functions: the session's own database, or none where
    // the driver answers for that database without it.
    class Catalog {
    public:
        explicit Catalog(std::string name) : name_(std::move(name)) {}
        // A non-const member, because the catalog functions take a non-const SQLCHAR*. An empty
        // name is passed as a null pointer with length 0.
        SQLCHAR* name() { return name_.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(name_.data()); }
        SQLSMALLINT length() const { return name_.empty() ? 0 : SQL_NTS; }

    private:
        std::string name_;
    };
    Catalog currentCatalog() {
        // Drivers that don't need the catalog get none; a failed lookup below also leaves the name
        // empty.
        if (!quirks_.namesCatalogInCatalogCalls) return Catalog({});
        char name[256] = {0};
        SQLINTEGER length = 0;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length)))
            name[0] = 0;
        return Catalog(name);
    }

    // Runs a statement on a fresh handle, so no attribute or binding of an earlier one carries over.
    OdbcHandle run(const std::string& sql, const std::vector<BoundValue>& params) {
        // setUp puts the query timeout on the new handle before it executes.
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        link_->setUp(stmt.get());
        const std::string context = StatementContext("executing", sql);
        ParamBuffers buffers;
        SQLRETURN rc;
        // Without parameters the SQL runs directly; with them it is prepared, bound and executed.
        // The buffers must outlive SQLExecute, which reads the bound values from them.
        if (params.empty()) {
            // The Running marker covers only the execute call, so cancel() never reaches the
            // prepare or the binding.
            const OdbcLink::Running running(*link_, stmt.get());
            rc = SQLExecDirect(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS);
        } else {
            link_->check(SQLPrepare(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), context);
            BindValues(stmt.get(), params, link_->bindStyle(), buffers);
            const OdbcLink::Running running(*link_, stmt.get());
            rc = SQLExecute(stmt.get());
        }
        // Check comes after the marker is gone, so a failure that raises here leaves no statement
        // marked as running.
        link_->check(rc, SQL_HANDLE_STMT, stmt.get(), context);
        return stmt;
    }

    // SQLite rolls a transaction back by itself on some errors, while its ODBC driver still
    // takes it as open: its ROLLBACK then fails, and it would never begin another, so that
    // every later statement committed on its own. A transaction begun for the driver to roll
    // back brings both to the same state.
    void resyncRolledBack() {
        // Runs BEGIN on a new handle so that both the driver and SQLite see an open transaction.
        // The rollback that follows then succeeds and ends it for both.
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        link_->check(SQLExecDirect(stmt.get(), (SQLCHAR*)"BEGIN", SQL_NTS), SQL_HANDLE_STMT, stmt.get(),
                     "rolling back the transaction");
        link_->check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_.get(),
                     "rolling back the transaction");
    }

    OdbcHandle dbc_;
    DriverInfo driver_;
    ServerTraits traits_;
    DriverQuirks quirks_;
    DatabaseIdentity identity_;
    std::shared_ptr<OdbcLink> link_;
};

}  // namespace

// Either option yields an ODBC key-value list. For an SQLite file it names the SQLite3 driver and
// passes the path as DATABASE; otherwise it names the DSN.
std::unique_ptr<Session> OpenOdbcSession(const ConnectTarget& target, bool sqliteFile) {
    KeyValues odbc;
    std::string driverLibrary;
    if (sqliteFile) {
        odbc = {{"DRIVER", "SQLite3"}, {"DATABASE", target.dataSource}};
        driverLibrary = "sqlite";
    } else {
        odbc = {{"DSN", target.dataSource}};
        driverLibrary = DriverLibraryOf(target.dataSource);
    }
    if (!target.user.empty()) odbc.emplace_back("UID", target.user);
    // PWD is sent when a user or a password is given, even an empty one next to a user. UID is
    // sent only with a user.
    if (!target.user.empty() || !target.password.empty()) odbc.emplace_back("PWD", target.password);
    // Compression may be asked for in the target's attributes or, for a DSN, in its stored
    // settings. It only changes how the Option attribute is rewritten.
    const bool compressionAsked = SameName(FindKey(target.attributes, "Compress"), "1") ||
                                  (!sqliteFile && DataSourceSetting(target.dataSource, "Compress") == "1");
    for (const auto& [key, value] : target.attributes)
        odbc.emplace_back(key,
                          SameName(key, "Option") ? DriverOptionFlags(driverLibrary, value, compressionAsked) : value);
    for (auto& pair : ExtraConnectAttributes(driverLibrary, target.attributes, target.timeouts))
        odbc.push_back(std::move(pair));

    // Unknown attributes are ignored because the return codes are not checked.
    OdbcHandle dbc = AllocHandle(SQL_HANDLE_DBC, Environment());
    // Drivers that do not know an attribute ignore it; an unknown one is no reason to fail.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(target.timeouts.connect.count()),
                      0);
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(target.timeouts.io.count()),
                      0);
#if CONVERTER_FREETDS_BULK
    // Must be set before the connection is made, and only for FreeTDS drivers.
    if (FamilyOfDriver(driverLibrary) == DriverFamily::FreeTds) AllowBulkCopies(dbc.get());
#endif
    const std::string text = BuildOdbcString(odbc);
    SQLCHAR out[2048];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    // The free Check is used because no link exists before connecting; a failure raises with the
    // driver's diagnostics.
    Check(rc, SQL_HANDLE_DBC, dbc.get(), "connecting to data source '" + target.dataSource + "'");
    DriverInfo driver{GetInfoText(dbc.get(), SQL_DBMS_NAME), GetInfoText(dbc.get(), SQL_DRIVER_NAME),
                      GetInfoText(dbc.get(), SQL_DRIVER_VER), GetInfoText(dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR)};
    // A data source may ask for the plainest way of writing: one row to a statement.
    const bool rowPerStatement = FindKey(target.attributes, "RowsPerStatement") == "1" ||
                                 (!sqliteFile && DataSourceSetting(target.dataSource, "RowsPerStatement") == "1");
    // Identity lookups need a working session, so describeDatabase runs only after the session
    // exists.
    auto session = std::make_unique<OdbcSession>(std::move(dbc), std::move(driver), target.timeouts, rowPerStatement);
    session->describeDatabase();
    return session;
}

}  // namespace dbaccess
