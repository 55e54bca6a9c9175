// Bad input raises db::Error with the driver's own text and leaves the connection usable.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"

namespace {

using testdb::Backend;
using testdb::kConnectionPrefix;

class ErrorsTest : public testdb::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        testdb::Exec(database(), "create table keyed (id int primary key, name varchar(20) not null)");
        testdb::Connect(connection, database());
        query.setConnection(&connection);
    }

    // The connection still answers after an error.
    void ExpectUsable() {
        db::Query probe(&connection);
        probe.setSql("select count(*) from keyed");
        probe.open();
        EXPECT_GE(probe.field(0).asInteger(), 0);
    }

    db::Connection connection;
    db::Query query;
};

TEST_P(ErrorsTest, StatementErrorsCarryTheServersText) {
    struct Case {
        const char* sql;
        bool open;
    };
    for (const Case& c : {Case{"selec * from keyed", true}, Case{"select * from no_such_table", true},
                          Case{"delete from no_such_table", false}}) {
        query.setSql(c.sql);
        try {
            c.open ? query.open() : (void)query.execSql();
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const db::Error& e) {
            EXPECT_FALSE(e.sqlState().empty()) << c.sql;
            EXPECT_NE(std::string(e.what()).find(c.sql), std::string::npos) << e.what();
        }
        EXPECT_FALSE(query.active());
        ExpectUsable();
    }
}

TEST_P(ErrorsTest, MissingFieldIsNamed) {
    query.setSql("select * from keyed");
    query.open();
    EXPECT_EQ(query.findField("nope"), nullptr);
    try {
        query.fieldByName("nope");
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

TEST_P(ErrorsTest, RefusedValuesFailThePostOnlyAndTheNextRowGoesIn) {
    query.setSql("select * from keyed where 1=0");
    query.open();
    query.append();
    query.fieldByName("id").setInteger(1);
    query.fieldByName("name").setString("one");
    query.post();

    query.append();
    query.fieldByName("id").setInteger(1);  // duplicate key
    query.fieldByName("name").setString("again");
    EXPECT_THROW(query.post(), db::Error);
    query.cancel();

    query.append();
    query.fieldByName("id").setInteger(2);  // the not-null name is missing
    EXPECT_THROW(query.post(), db::Error);
    query.cancel();

    query.append();
    EXPECT_THROW(query.fieldByName("id").setString("twelve"), db::Error);
    query.fieldByName("id").setInteger(3);
    query.fieldByName("name").setString("three");
    query.post();
    ExpectUsable();

    db::Query count(&connection);
    count.setSql("select count(*) from keyed");
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), 2);
}

TEST_P(ErrorsTest, UnknownDataSourceLeavesTheConnectionClosed) {
    db::Connection other;
    other.setConnectionString(kConnectionPrefix + "no_such_data_source");
    EXPECT_THROW(other.open(), db::Error);
    EXPECT_FALSE(other.connected());
}

INSTANTIATE_BACKENDS(ErrorsTest);

// MariaDB only: credentials, a server that cannot be reached, values with ODBC punctuation.
class MariaDbConnectTest : public testdb::BackendTest {};

TEST_P(MariaDbConnectTest, RefusedCredentialsAndUnreachableServerRaise) {
    for (const std::string& extra : {std::string(";User ID=convtest;Password=wrong"),
                                     std::string(";SOCKET=/nonexistent/mysqld.sock")}) {
        db::Connection c;
        c.setConnectionString(database().connectionString() + extra);
        try {
            c.open();
            ADD_FAILURE() << extra;
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.isConnectionFailure() || e.sqlState() == "28000" || e.sqlState() == "HY000") << e.what();
        }
        EXPECT_FALSE(c.connected());
    }
}

TEST_P(MariaDbConnectTest, PasswordWithOdbcPunctuationIsQuoted) {
    const std::string user = "odd_" + database().location();
    const std::string password = "p;w}d{=x";
    testdb::Exec(database(), "create user '" + user + "'@'localhost' identified by 'p;w}d{=x'");
    testdb::Exec(database(), "grant all on " + database().location() + ".* to '" + user + "'@'localhost'");

    db::Connection fromString;
    fromString.setConnectionString(database().connectionString() + ";User ID=" + db::QuoteOdbcValue(user) +
                                   ";Password=" + db::QuoteOdbcValue(password));
    EXPECT_NO_THROW(fromString.open());

    db::Connection fromHook;
    fromHook.setConnectionString(database().connectionString());
    fromHook.setWillConnect([&](db::ConnectEvent& e) {
        e.userName = user;
        e.password = password;
    });
    EXPECT_NO_THROW(fromHook.open());

    // A password cannot smuggle in attributes of its own.
    db::Connection smuggled;
    smuggled.setConnectionString(database().connectionString());
    smuggled.setWillConnect([&](db::ConnectEvent& e) {
        e.userName = "convtest";
        e.password = "wrong;PWD=convtest";
    });
    EXPECT_THROW(smuggled.open(), db::Error);
    testdb::Exec(database(), "drop user '" + user + "'@'localhost'");
}

INSTANTIATE_TEST_SUITE_P(MariaDB, MariaDbConnectTest,
                         ::testing::Values(testdb::Target{Backend::MariaDB, testdb::Engine::Native},
                                           testdb::Target{Backend::MariaDB, testdb::Engine::Odbc}),
                         [](const auto& info) { return testdb::TargetName(info.param); });

}  // namespace
