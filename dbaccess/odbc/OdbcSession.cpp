#include "dbaccess/odbc/OdbcSession.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>

#include "dbaccess/Error.h"
#include "dbaccess/odbc/Binding.h"
#include "dbaccess/odbc/OdbcCall.h"
#include "dbaccess/odbc/OdbcCursor.h"
#include "dbaccess/odbc/OdbcStatement.h"

namespace db {
namespace {

std::string GetInfoText(SQLHDBC dbc, SQLUSMALLINT info) {
    char buffer[256] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, info, buffer, sizeof buffer, &length))) return {};
    return buffer;
}

// Reads the text of one column of the current row of a catalog result; empty when null.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
    char text[512] = {0};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_CHAR, text, sizeof text, &indicator)) ||
        indicator == SQL_NULL_DATA)
        return {};
    return text;
}

short ShortColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    SQLGetData(stmt, column, SQL_C_SSHORT, &value, 0, &indicator);
    return value;
}

class OdbcSession : public Session {
public:
    OdbcSession(OdbcHandle dbc, DriverTraits traits) : dbc_(std::move(dbc)), traits_(std::move(traits)) {}
    ~OdbcSession() override {
        SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        SQLDisconnect(dbc_.get());
    }

    const DriverTraits& traits() const override { return traits_; }

    std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params, ReadMode) override {
        return std::make_unique<OdbcCursor>(run(sql, params), traits_);
    }

    std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) override {
        OdbcHandle stmt = run(sql, params);
        SQLLEN count = -1;
        SQLRowCount(stmt.get(), &count);
        return count;
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<OdbcStatement>(dbc_.get(), sql, traits_.multiRowInserts);
    }

    void setAutoCommit(bool on) override {
        Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, dbc_.get(), on ? "switching autocommit on" : "starting a transaction");
    }

    void endTransaction(bool commit) override {
        Check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_.get(),
              commit ? "committing the transaction" : "rolling back the transaction");
    }

    // The tables of the connection's own database: without a catalog, some drivers (MariaDB's)
    // list every database's.
    std::vector<std::string> tableNames() override {
        char catalog[256] = {0};
        SQLINTEGER length = 0;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length)))
            catalog[0] = 0;
        SQLCHAR* const own = catalog[0] != 0 ? reinterpret_cast<SQLCHAR*>(catalog) : nullptr;
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        Check(SQLTables(stmt.get(), own, own ? SQL_NTS : 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT,
              stmt.get(), "listing tables");
        std::vector<std::string> names;
        while (Check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get(), "listing tables") != SQL_NO_DATA)
            if (std::string name = TextColumn(stmt.get(), 3); !name.empty()) names.push_back(std::move(name));
        return names;
    }

    std::vector<std::string> primaryKey(const std::string& table) override {
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::pair<short, std::string>> columns;
        if (SQL_SUCCEEDED(SQLPrimaryKeys(stmt.get(), nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.get())))
                if (std::string name = TextColumn(stmt.get(), 4); !name.empty())
                    columns.emplace_back(ShortColumn(stmt.get(), 5), std::move(name));
        std::sort(columns.begin(), columns.end());
        std::vector<std::string> key;
        for (auto& column : columns) key.push_back(std::move(column.second));
        return key;
    }

    std::vector<std::string> firstUniqueIndex(const std::string& table) override {
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::string> key;
        if (!SQL_SUCCEEDED(SQLStatistics(stmt.get(), nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS,
                                         SQL_INDEX_UNIQUE, SQL_QUICK)))
            return key;
        std::string firstIndex;
        while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
            const short nonUnique = ShortColumn(stmt.get(), 4);
            const std::string index = TextColumn(stmt.get(), 6), column = TextColumn(stmt.get(), 9);
            if (nonUnique != 0 || index.empty() || column.empty()) continue;
            if (firstIndex.empty()) firstIndex = index;
            if (firstIndex != index) break;
            key.push_back(column);
        }
        return key;
    }

    std::vector<std::string> notNullColumns(const std::string& table) override {
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        std::vector<std::string> names;
        if (SQL_SUCCEEDED(SQLColumns(stmt.get(), nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS, nullptr, 0)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.get())))
                if (ShortColumn(stmt.get(), 11) == SQL_NO_NULLS) names.push_back(TextColumn(stmt.get(), 4));
        return names;
    }

private:
    // Runs a statement on a fresh handle, so no attribute or binding of an earlier one carries over.
    OdbcHandle run(const std::string& sql, const std::vector<BoundValue>& params) {
        OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_.get());
        const std::string context = "executing " + (sql.size() > 300 ? sql.substr(0, 300) + "..." : sql);
        if (params.empty()) {
            Check(SQLExecDirect(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), context);
            return stmt;
        }
        Check(SQLPrepare(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), context);
        std::vector<SQLLEN> indicators;
        BindValues(stmt.get(), params, indicators);
        Check(SQLExecute(stmt.get()), SQL_HANDLE_STMT, stmt.get(), context);
        return stmt;
    }

    OdbcHandle dbc_;
    DriverTraits traits_;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string DataSourceSetting(const std::string& dsn, const std::string& key) {
    char value[1024] = {0};
    SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
    return value;
}

std::string DriverLibraryOf(const std::string& dsn) {
    const std::string driver = DataSourceSetting(dsn, "Driver");
    char library[1024] = {0};
    SQLGetPrivateProfileString(driver.c_str(), "Driver", driver.c_str(), library, sizeof library, "odbcinst.ini");
    return Lower(library);
}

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
    if (!target.user.empty() || !target.password.empty()) odbc.emplace_back("PWD", target.password);
    for (const auto& pair : target.attributes) odbc.push_back(pair);
    for (auto& pair : ExtraConnectAttributes(driverLibrary, target.attributes)) odbc.push_back(std::move(pair));

    OdbcHandle dbc = AllocHandle(SQL_HANDLE_DBC, Environment());
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    const std::string text = BuildOdbcString(odbc);
    SQLCHAR out[2048];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    Check(rc, SQL_HANDLE_DBC, dbc.get(), "connecting to data source '" + target.dataSource + "'");
    DriverTraits traits = DescribeDriver({GetInfoText(dbc.get(), SQL_DBMS_NAME), GetInfoText(dbc.get(), SQL_DRIVER_NAME),
                                          GetInfoText(dbc.get(), SQL_DRIVER_VER),
                                          GetInfoText(dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR)});
    return std::make_unique<OdbcSession>(std::move(dbc), std::move(traits));
}

}  // namespace db
