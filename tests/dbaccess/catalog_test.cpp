// What the layer tells about tables and data sources: a table's row count, the tables of a
// database, the data sources the driver manager knows.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestDatabase.h"
#include "dbaccess/Connection.h"
#include "dbaccess/DataSources.h"
#include "dbaccess/Error.h"
#include "dbaccess/TableReader.h"

namespace {

class RowCountTest : public testdb::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        testdb::Connect(connection, database());
    }
    db::Connection connection;
};

TEST_P(RowCountTest, CountsEveryRowNullKeysIncludedAndRaisesForAMissingTable) {
    testdb::Exec(database(), "create table counted (id int, name varchar(10))");
    EXPECT_EQ(db::TableReader(connection, "counted").rowCount(), 0);
    testdb::Exec(database(), "insert into counted values (1, 'a'), (null, null), (3, 'c')");
    EXPECT_EQ(db::TableReader(connection, "counted").rowCount(), 3);
    EXPECT_THROW(db::TableReader(connection, "no_such_table").rowCount(), db::Error);
    // The connection stays usable after a refused count.
    EXPECT_EQ(db::TableReader(connection, "counted").rowCount(), 3);
}

// The tables, keys and columns of the connection's own database, not those of other databases
// on its server, even of a table of the same name.
TEST_P(RowCountTest, TablesKeysAndColumnsAreThoseOfTheConnectionsOwnDatabase) {
    testdb::Exec(database(), "create table mine (id int)");
    testdb::TestDatabase other(backend(), engine());
    testdb::Exec(other, "create table theirs (id int)");
    testdb::Exec(other, "create table mine (id int not null primary key)");
    const std::vector<std::string> names = connection.tableNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "mine"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "theirs"), 0);
    EXPECT_TRUE(connection.primaryKey("mine").empty());
    EXPECT_TRUE(connection.uniqueKey("mine").empty());
    EXPECT_TRUE(connection.notNullColumns("mine").empty());
}

INSTANTIATE_BACKENDS(RowCountTest);

TEST(DataSourceNames, ListsTheConfiguredDataSourcesOnce) {
    // The tests run with the project's odbc.ini, which defines the MariaDB test source.
    const std::vector<std::string> names = db::DataSourceNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "mariadb_test"), 1) << names.size() << " names";
    EXPECT_EQ(db::DataSourceNames(), names);  // a second listing starts again from the first
}

}  // namespace
