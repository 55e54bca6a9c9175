#include "dbaccess/Connection.h"

#include <odbcinst.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/SqliteFile.h"

namespace db {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The driver library behind a data source name, from odbc.ini and odbcinst.ini.
std::string DriverOfDsn(const std::string& dsn) {
    char driver[1024] = {0};
    SQLGetPrivateProfileString(dsn.c_str(), "Driver", "", driver, sizeof driver, "odbc.ini");
    char library[1024] = {0};
    SQLGetPrivateProfileString(driver, "Driver", driver, library, sizeof library, "odbcinst.ini");
    return Lower(library);
}

// Keys of the system's connection strings that belong to the provider, not the driver.
bool IsProviderKey(const std::string& key) {
    const std::string k = Lower(key);
    return k == "provider" || k == "persist security info" || k == "data source" || k == "user id" ||
           k == "password";
}

std::string GetInfoText(SQLHDBC dbc, SQLUSMALLINT info) {
    char buffer[256] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, info, buffer, sizeof buffer, &length))) return {};
    return buffer;
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() {
    try {
        close();
    } catch (...) {
        // A failed disconnect leaves nothing to do: the handle is freed regardless.
    }
    for (Query* query : std::set<Query*>(queries_)) query->setConnection(nullptr);
}

void Connection::setConnectionString(const std::string& text) {
    if (connected()) throw Error("Cannot change the connection string of an open connection");
    connectionString_ = text;
}

void Connection::open() {
    if (connected()) return;
    const KeyValues pairs = ParseConnectionString(connectionString_);
    ConnectEvent event;
    event.connectionString = connectionString_;
    event.userName = FindKey(pairs, "User ID");
    event.password = FindKey(pairs, "Password");
    if (willConnect_) willConnect_(event);
    connectionString_ = event.connectionString;
    connectWith(event.userName, event.password);
}

void Connection::ensureConnected() {
    if (!connected()) connectWith(lastUser_, lastPassword_);
}

void Connection::connectWith(const std::string& user, const std::string& password) {
    const KeyValues given = ParseConnectionString(connectionString_);
    const std::string source = FindKey(given, "Data Source");
    KeyValues odbc;
    std::string driverLibrary;
    if (IsExistingFile(source) || LooksLikeSqliteFile(source)) {
        CheckSqliteFile(source);
        odbc = {{"DRIVER", "SQLite3"}, {"DATABASE", source}};
        driverLibrary = "sqlite";
    } else {
        odbc = {{"DSN", source}};
        driverLibrary = DriverOfDsn(source);
    }
    if (!user.empty()) odbc.emplace_back("UID", user);
    if (!user.empty() || !password.empty()) odbc.emplace_back("PWD", password);
    for (const auto& pair : given)
        if (!IsProviderKey(pair.first)) odbc.push_back(pair);
    // Settings the drivers need to read results row by row instead of all at once (MariaDB's
    // takes effect from Connector/ODBC 3.1.17; older drivers ignore it and are read in pages).
    if (driverLibrary.find("sqlite") != std::string::npos) odbc.emplace_back("StepAPI", "1");
    if (driverLibrary.find("maodbc") != std::string::npos || driverLibrary.find("mariadb") != std::string::npos) {
        odbc.emplace_back("NO_CACHE", "1");
        if (FindKey(given, "CHARSET").empty()) odbc.emplace_back("CHARSET", "utf8mb4");
    }

    OdbcHandle dbc = AllocHandle(SQL_HANDLE_DBC, Environment());
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    const std::string text = BuildOdbcString(odbc);
    SQLCHAR out[2048];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    Check(rc, SQL_HANDLE_DBC, dbc.get(), "connecting to data source '" + source + "'");
    dbc_ = std::move(dbc);
    lastUser_ = user;
    lastPassword_ = password;
    inTransaction_ = false;
    readDriverInfo();
}

void Connection::readDriverInfo() {
    dbmsName_ = GetInfoText(dbc_.get(), SQL_DBMS_NAME);
    const std::string dbms = Lower(dbmsName_);
    if (dbms.find("sqlite") != std::string::npos)
        driverKind_ = DriverKind::SQLite;
    else if (dbms.find("mariadb") != std::string::npos || dbms.find("mysql") != std::string::npos)
        driverKind_ = DriverKind::MariaDB;
    else if (dbms.find("sql server") != std::string::npos)
        driverKind_ = DriverKind::SqlServer;
    else
        driverKind_ = DriverKind::Other;
    cachesResults_ = driverKind_ == DriverKind::MariaDB && GetInfoText(dbc_.get(), SQL_DRIVER_VER) < "03.01.0017";
    const std::string quote = GetInfoText(dbc_.get(), SQL_IDENTIFIER_QUOTE_CHAR);
    identifierQuote_ = quote == " " ? "" : quote;
}

void Connection::close() {
    if (!connected()) return;
    for (Query* query : queries_) query->releaseStatement();
    OdbcHandle dbc = std::move(dbc_);
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
    inTransaction_ = false;
    Check(SQLDisconnect(dbc.get()), SQL_HANDLE_DBC, dbc.get(), "disconnecting");
}

std::vector<std::string> Connection::tableNames() {
    ensureConnected();
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
    Check(SQLTables(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt.get(),
          "listing tables");
    std::vector<std::string> names;
    while (Check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get(), "listing tables") != SQL_NO_DATA) {
        char name[512] = {0};
        SQLLEN indicator = 0;
        Check(SQLGetData(stmt.get(), 3, SQL_C_CHAR, name, sizeof name, &indicator), SQL_HANDLE_STMT, stmt.get(),
              "reading a table name");
        if (indicator != SQL_NULL_DATA) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> Connection::primaryKey(const std::string& table) {
    ensureConnected();
    std::vector<std::string> key;
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
    if (!SQL_SUCCEEDED(SQLPrimaryKeys(stmt.get(), nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS)))
        return key;
    std::vector<std::pair<SQLSMALLINT, std::string>> columns;
    while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
        char name[512] = {0};
        SQLSMALLINT sequence = 0;
        SQLLEN indicator = 0, sequenceIndicator = 0;
        if (SQL_SUCCEEDED(SQLGetData(stmt.get(), 4, SQL_C_CHAR, name, sizeof name, &indicator)) &&
            indicator != SQL_NULL_DATA) {
            SQLGetData(stmt.get(), 5, SQL_C_SSHORT, &sequence, 0, &sequenceIndicator);
            columns.emplace_back(sequence, name);
        }
    }
    std::sort(columns.begin(), columns.end());
    for (auto& column : columns) key.push_back(std::move(column.second));
    return key;
}

std::vector<std::string> Connection::uniqueKey(const std::string& table) {
    std::vector<std::string> key = primaryKey(table);
    if (!key.empty()) return key;
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
    if (!SQL_SUCCEEDED(SQLStatistics(stmt.get(), nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS,
                                     SQL_INDEX_UNIQUE, SQL_QUICK)))
        return key;
    std::string firstIndex;
    while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
        char index[512] = {0}, column[512] = {0};
        SQLLEN indexIndicator = 0, columnIndicator = 0;
        SQLSMALLINT nonUnique = 1;
        SQLGetData(stmt.get(), 4, SQL_C_SSHORT, &nonUnique, 0, nullptr);
        SQLGetData(stmt.get(), 6, SQL_C_CHAR, index, sizeof index, &indexIndicator);
        SQLGetData(stmt.get(), 9, SQL_C_CHAR, column, sizeof column, &columnIndicator);
        if (nonUnique != 0 || indexIndicator == SQL_NULL_DATA || columnIndicator == SQL_NULL_DATA) continue;
        if (firstIndex.empty()) firstIndex = index;
        if (firstIndex != index) break;
        key.emplace_back(column);
    }
    return key;
}

void Connection::setAutoCommit(bool on) {
    Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_.get(), on ? "switching autocommit on" : "starting a transaction");
}

void Connection::beginTransaction() {
    ensureConnected();
    if (inTransaction_) throw Error("A transaction is already open");
    setAutoCommit(false);
    inTransaction_ = true;
}

void Connection::commit() {
    if (!inTransaction_) throw Error("No transaction is open");
    try {
        for (Query* query : queries_) query->flushPosts();
    } catch (const Error&) {
        rollback();
        throw;
    }
    inTransaction_ = false;
    try {
        Check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT), SQL_HANDLE_DBC, dbc_.get(),
              "committing the transaction");
    } catch (const Error&) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        setAutoCommit(true);
        throw;
    }
    setAutoCommit(true);
}

void Connection::rollback() {
    if (!inTransaction_) throw Error("No transaction is open");
    for (Query* query : queries_) query->discardPosts();
    inTransaction_ = false;
    Check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_.get(),
          "rolling back the transaction");
    setAutoCommit(true);
}

std::string Connection::quoteIdentifier(const std::string& name) const {
    if (identifierQuote_.empty()) return name;
    std::string quoted = identifierQuote_;
    for (char c : name) {
        quoted += c;
        if (std::string(1, c) == identifierQuote_) quoted += c;
    }
    return quoted + identifierQuote_;
}

}  // namespace db
