// What the layer tells about tables, drivers and data sources: a table's row count, the server a
// connection reaches and how it reads, the data sources the driver manager knows.
#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/TableReader.h"
#include "tests/common/TestDatabase.h"

namespace {

class CatalogTest : public tests::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tests::Connect(connection, database());
    }
    dbaccess::Connection connection;
};

TEST_P(CatalogTest, CountsEveryRowNullKeysIncludedAndRaisesForAMissingTable) {
    tests::Exec(database(), "create table counted (id int, name varchar(10))");
    EXPECT_EQ(dbaccess::TableReader(connection, "counted").rowCount(), 0);
    tests::Exec(database(), "insert into counted values (1, 'a'), (null, null), (3, 'c')");
    EXPECT_EQ(dbaccess::TableReader(connection, "counted").rowCount(), 3);
    EXPECT_THROW(dbaccess::TableReader(connection, "no_such_table").rowCount(), dbaccess::Error);
    // The connection stays usable after a refused count.
    EXPECT_EQ(dbaccess::TableReader(connection, "counted").rowCount(), 3);
}

INSTANTIATE_BACKENDS(CatalogTest);

// The tables, keys and columns of the connection's own database, not those of other databases
// on its server, even of a table of the same name.
TEST_P(CatalogTest, TablesKeysAndColumnsAreThoseOfTheConnectionsOwnDatabase) {
    tests::Exec(database(), "create table mine (id int)");
    tests::TestDatabase other(backend(), engine());
    tests::Exec(other, "create table theirs (id int)");
    tests::Exec(other, "create table mine (id int not null primary key)");
    const std::vector<std::string> names = connection.tableNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "mine"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "theirs"), 0);
    EXPECT_TRUE(connection.primaryKey("mine").empty());
    EXPECT_TRUE(connection.uniqueKey("mine").empty());
    EXPECT_TRUE(connection.notNullColumns("mine").empty());
}

// What a connection learns at connect names the back-end's server.
TEST_P(CatalogTest, TheServerDescriptionNamesTheServer) {
    const std::string dbms = connection.traits().product;
    switch (backend()) {
        case tests::Backend::SQLite: EXPECT_EQ(dbms, "SQLite"); break;
        case tests::Backend::MariaDB: EXPECT_TRUE(dbms == "MariaDB" || dbms == "MySQL") << dbms; break;
        case tests::Backend::PostgreSQL: EXPECT_EQ(dbms, "PostgreSQL"); break;
        case tests::Backend::SQLServer: EXPECT_EQ(dbms, "Microsoft SQL Server"); break;
    }
}

// psqlODBC reads a large result through a server cursor, a block of rows at a time, in the
// declare/fetch mode the layer connects it with; the connection serves other statements
// meanwhile.
class PostgreSqlCursorTest : public CatalogTest {};

TEST_P(PostgreSqlCursorTest, ATableIsReadThroughAServerCursor) {
    EXPECT_TRUE(connection.traits().streamsResults);
    tests::Exec(database(),
                "create table counted as select n as id, 'row ' || n as name from generate_series(1, 1000) n");
    dbaccess::TableReader reader(connection, "counted");
    reader.openAll();
    ASSERT_TRUE(reader.next());
    dbaccess::Query cursors(&connection);
    cursors.setSql("select count(*) from pg_cursors where statement not like '%pg_cursors%'");  // not itself
    cursors.open();
    EXPECT_EQ(cursors.field(0).asInteger(), 1);
    cursors.close();
    int rows = 1;
    while (reader.next()) ++rows;
    EXPECT_EQ(rows, 1000);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, PostgreSqlCursorTest,
                         ::testing::Values(tests::Target{tests::Backend::PostgreSQL, tests::Engine::Odbc}),
                         [](const auto& info) { return tests::TargetName(info.param); });

TEST(KnownDataSources, ListsTheConfiguredDataSourcesOnce) {
    // The tests run with the project's odbc.ini, which defines the server test sources.
    const std::vector<std::string> names = dbaccess::Connection::KnownDataSources();
    EXPECT_EQ(std::count(names.begin(), names.end(), "mariadb_test"), 1) << names.size() << " names";
    EXPECT_EQ(std::count(names.begin(), names.end(), "postgresql_test"), 1) << names.size() << " names";
    EXPECT_EQ(dbaccess::Connection::KnownDataSources(), names);  // a second listing starts again from the first
}

}  // namespace
