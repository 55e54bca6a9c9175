#pragma once
// Fresh, empty databases for tests, on each back-end the product supports: SQLite (a file of
// its own) and MariaDB (a database of its own on the private server of
// scripts/mariadb-server.sh, reached through the "mariadb_test" data source), each through the
// native engine and through the ODBC engine; and PostgreSQL (a database of its own on the
// private server of scripts/postgresql-server.sh, through the "postgresql_test" data source),
// which only the ODBC engine serves; and SQL Server (a database of its own on the test server
// that scripts/test.sh starts from ../shared/tds-server, through the FreeTDS "sqlserver_test"
// data source), also through the ODBC engine only.
//
//   class MyTest : public BackendTest {};
//   TEST_P(MyTest, Something) { dbaccess::Connection c; Connect(c, database()); ... }
//   INSTANTIATE_BACKENDS(MyTest);
//
// Without a running server, a back-end's cases are skipped, unless CONVERTER_REQUIRE_MARIADB=1
// (MariaDB), CONVERTER_REQUIRE_POSTGRESQL=1 (PostgreSQL) or CONVERTER_REQUIRE_SQLSERVER=1
// (SQL Server) asks for them to fail instead.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"

namespace tests {

enum class Backend { SQLite, MariaDB, PostgreSQL, SQLServer };
enum class Engine { Native, Odbc };

// A back-end and the engine a connection reaches it through.
struct Target {
    Backend backend;
    Engine engine;
};
std::string BackendName(Backend backend);
std::string TargetName(const Target& target);
std::vector<Target> AllTargets();
// Why the Norvak schema and store do not apply to a back-end; empty when they do.
std::string NorvakNotApplicable(Backend backend);

// The data source of the shared MariaDB test server.
inline const std::string kMariaDbDataSource = "mariadb_test";
// The data source of the SQL Server test server, and the login its start script made (the data
// source holds none: FreeTDS reads no login from it).
inline const std::string kSqlServerDataSource = "sqlserver_test";
struct Login {
    std::string user;
    std::string password;
};
inline const Login kSqlServerLogin{"tds_test", "Tds-Test-1"};

class TestDatabase {
public:
    // Creates the database; throws std::runtime_error when the back-end is unavailable. A
    // MariaDB database is made on the server of `mariadbDataSource`.
    explicit TestDatabase(Backend backend, Engine engine = Engine::Native,
                          const std::string& mariadbDataSource = kMariaDbDataSource);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return backend_; }
    // The system's connection string for this database.
    const std::string& connectionString() const { return connectionString_; }
    // SQLite: the file's path; a server: the database name.
    const std::string& location() const { return location_; }

private:
    Backend backend_;
    std::string server_;  // a server back-end: the connection string of its server
    std::string location_;
    std::string connectionString_;
};

// Points the connection at the database and opens it.
void Connect(dbaccess::Connection& connection, const TestDatabase& database);

// Runs one statement on the database through its own short-lived connection.
void Exec(const TestDatabase& database, const std::string& sql);

// Every row of a table as text, nulls as "<null>", sorted: two tables hold the same rows when
// these are equal.
using Rows = std::vector<std::vector<std::string>>;
Rows SortedRows(const TestDatabase& database, const std::string& table);

class BackendTest : public ::testing::TestWithParam<Target> {
protected:
    // Skips the case, without making a database, when notApplicable() gives a reason.
    void SetUp() override;
    // Why the suite's cases do not apply to this back-end; empty when they do.
    virtual std::string notApplicable() const { return {}; }
    void TearDown() override { database_.reset(); }
    TestDatabase& database() { return *database_; }
    Backend backend() const { return GetParam().backend; }
    Engine engine() const { return GetParam().engine; }

private:
    std::unique_ptr<TestDatabase> database_;
};

}  // namespace tests

#define INSTANTIATE_BACKENDS(Suite)                                  \
    INSTANTIATE_TEST_SUITE_P(                                        \
        Backends, Suite, ::testing::ValuesIn(::tests::AllTargets()), \
        [](const ::testing::TestParamInfo<::tests::Target>& info) { return ::tests::TargetName(info.param); })
