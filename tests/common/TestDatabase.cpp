#include "tests/common/TestDatabase.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"

namespace tests {
namespace {

// The data source of the PostgreSQL back-end's private test server.
const char* const kPostgreSqlDataSource = "postgresql_test";

// The data source of the server of a server back-end.
std::string ServerDataSource(Backend backend, const std::string& mariadbDataSource) {
    switch (backend) {
        case Backend::PostgreSQL: return kPostgreSqlDataSource;
        case Backend::SQLServer: return kSqlServerDataSource;
        default: return mariadbDataSource;
    }
}

// What a connection to that server needs beside its data source: SQL Server's login (FreeTDS
// reads none from the data source).
dbaccess::KeyValues ServerAttributes(Backend backend) {
    if (backend != Backend::SQLServer) return {};
    return {{"User ID", kSqlServerLogin.user}, {"Password", kSqlServerLogin.password}};
}

// The connection string that reaches the server of a server back-end.
std::string ServerConnectionString(Backend backend, const std::string& mariadbDataSource) {
    return dbaccess::SystemConnectionString(ServerDataSource(backend, mariadbDataSource), ServerAttributes(backend));
}

// The variable that makes a back-end's cases fail instead of skipping without its server.
const char* RequireVariable(Backend backend) {
    switch (backend) {
        case Backend::PostgreSQL: return "CONVERTER_REQUIRE_POSTGRESQL";
        case Backend::SQLServer: return "CONVERTER_REQUIRE_SQLSERVER";
        default: return "CONVERTER_REQUIRE_MARIADB";
    }
}

std::string UniqueName() {
    static std::atomic<int> counter{0};
    // Built by appending: GCC 12 warns falsely about "literal" + std::string here.
    std::string name = "t";
    name += std::to_string(getpid());
    name += '_';
    name += std::to_string(counter++);
    return name;
}

void ExecOn(const std::string& connectionString, const std::string& sql) {
    dbaccess::Connection connection;
    connection.setConnectionString(connectionString);
    connection.open();
    dbaccess::Query query(&connection);
    query.setSql(sql);
    query.execSql();
}

// Drops a SQL Server database. SQL Server refuses to drop a database another session is in
// (a connection a failed test left open), so those sessions are ended first.
void DropSqlServerDatabase(const std::string& serverConnectionString, const std::string& name) {
    dbaccess::Connection connection;
    connection.setConnectionString(serverConnectionString);
    connection.open();
    dbaccess::Query sessions(&connection);
    sessions.setSql(
        "SELECT session_id FROM sys.dm_exec_sessions WHERE database_id = DB_ID(?) AND session_id <> @@SPID");
    sessions.setParams({dbaccess::Param::text(name)});
    sessions.open();
    std::vector<long long> ids;
    for (; !sessions.eof(); sessions.next()) ids.push_back(sessions.field(0).asInteger());
    sessions.close();
    dbaccess::Query statement(&connection);
    for (const long long id : ids) {
        statement.setSql("KILL " + std::to_string(id));
        statement.execSql();
    }
    statement.setSql("DROP DATABASE IF EXISTS " + name);
    statement.execSql();
}

}  // namespace

std::string BackendName(Backend backend) {
    switch (backend) {
        case Backend::SQLite: return "SQLite";
        case Backend::MariaDB: return "MariaDB";
        case Backend::PostgreSQL: return "PostgreSQL";
        case Backend::SQLServer: return "SqlServer";
    }
    return "?";
}

std::string TargetName(const Target& target) {
    return BackendName(target.backend) + (target.engine == Engine::Native ? "Native" : "Odbc");
}

std::vector<Target> AllTargets() {
    return {{Backend::SQLite, Engine::Native}, {Backend::SQLite, Engine::Odbc},     {Backend::MariaDB, Engine::Native},
            {Backend::MariaDB, Engine::Odbc},  {Backend::PostgreSQL, Engine::Odbc}, {Backend::SQLServer, Engine::Odbc}};
}

std::string NorvakNotApplicable(Backend backend) {
    if (backend != Backend::PostgreSQL) return {};
    return "the Norvak schema is written for SQL Server, MariaDB/MySQL and SQLite (its datetime columns do not "
           "exist in PostgreSQL); PostgreSQL is a Pictera server";
}

TestDatabase::TestDatabase(Backend backend, Engine engine, const std::string& mariadbDataSource)
    : backend_(backend), server_(ServerConnectionString(backend, mariadbDataSource)) {
    // The connection attribute that makes a connection use the ODBC engine.
    const dbaccess::KeyValues engineChoice =
        engine == Engine::Odbc ? dbaccess::KeyValues{{"Engine", "ODBC"}} : dbaccess::KeyValues{};
    const std::string name = UniqueName();
    if (backend == Backend::SQLite) {
        auto dir = std::filesystem::temp_directory_path() / "converter-tests";
        std::filesystem::create_directories(dir);
        location_ = (dir / (name + ".db")).string();
        std::ofstream(location_).close();  // an empty file is an empty SQLite database
        connectionString_ = dbaccess::SystemConnectionString(location_, engineChoice);
        return;
    }
    location_ = name;
    // The SQL Server test server now and then refuses a CREATE DATABASE that meets another
    // session's change of its catalog ("tuple concurrently updated"); a second try succeeds.
    for (int attempt = 1;; ++attempt) {
        try {
            ExecOn(server_, "CREATE DATABASE " + name);
            break;
        } catch (const dbaccess::Error& e) {
            const bool concurrentCatalogChange =
                std::string(e.what()).find("tuple concurrently updated") != std::string::npos;
            if (backend == Backend::SQLServer && concurrentCatalogChange && attempt < 3) continue;
            throw std::runtime_error(BackendName(backend) + " test server unavailable: " + e.what());
        }
    }
    dbaccess::KeyValues attributes = ServerAttributes(backend);
    attributes.emplace_back("Database", name);
    attributes.insert(attributes.end(), engineChoice.begin(), engineChoice.end());
    connectionString_ = dbaccess::SystemConnectionString(ServerDataSource(backend, mariadbDataSource), attributes);
}

TestDatabase::~TestDatabase() {
    try {
        if (backend_ == Backend::SQLite)
            std::filesystem::remove(location_);
        else if (backend_ == Backend::MariaDB)
            ExecOn(server_, "DROP DATABASE IF EXISTS " + location_);
        else if (backend_ == Backend::SQLServer)
            DropSqlServerDatabase(server_, location_);
        else  // connections a test left open do not keep the database
            ExecOn(server_, "DROP DATABASE IF EXISTS " + location_ + " WITH (FORCE)");
    } catch (...) {
        // Leftovers of a failed clean-up are harmless: names are unique per process.
    }
}

void Connect(dbaccess::Connection& connection, const TestDatabase& database) {
    connection.setConnectionString(database.connectionString());
    connection.open();
}

void Exec(const TestDatabase& database, const std::string& sql) { ExecOn(database.connectionString(), sql); }

Rows SortedRows(const TestDatabase& database, const std::string& table) {
    dbaccess::Connection connection;
    Connect(connection, database);
    dbaccess::Query query(&connection);
    query.setSql("SELECT * FROM " + table);
    Rows rows;
    for (query.open(); !query.eof(); query.next()) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < query.fieldCount(); ++i)
            row.push_back(query.field(i).isNull() ? "<null>" : query.field(i).asString());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BackendTest::SetUp() {
    if (const std::string reason = notApplicable(); !reason.empty()) GTEST_SKIP() << reason;
    try {
        database_ = std::make_unique<TestDatabase>(backend(), engine());
    } catch (const std::runtime_error& e) {
        const char* require = std::getenv(RequireVariable(backend()));
        if (require && std::string(require) == "1") FAIL() << e.what();
        GTEST_SKIP() << e.what();
    }
}

}  // namespace tests
