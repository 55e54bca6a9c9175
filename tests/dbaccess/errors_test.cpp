// Bad input raises dbaccess::Error with the driver's own text and leaves the connection usable.
#include <gtest/gtest.h>

#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "tests/common/TestDatabase.h"

namespace {

using tests::Backend;

class ErrorsTest : public tests::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // If the base setup skipped this backend or failed fatally, the table and connection steps
        // are not run, so no second failure follows the first.
        if (IsSkipped() || HasFatalFailure()) return;
        // The table has a primary key and a not-null name, so the post test can provoke both a
        // duplicate-key and a missing-value refusal.
        tests::Exec(database(), "create table keyed (id int primary key, name varchar(20) not null)");
        tests::Connect(connection, database());
        query.setConnection(&connection);
    }

    // The connection still answers after an error.
    void ExpectUsable() {
        // A separate Query on the same connection: if the error had left the connection broken or
        // a statement stuck open, this open throws and the test fails.
        dbaccess::Query probe(&connection);
        probe.setSql("select count(*) from keyed");
        probe.open();
        // count(*) is never negative, so this only checks that a row came back with a readable
        // value.
        EXPECT_GE(probe.field(0).asInteger(), 0);
    }

    dbaccess::Connection connection;
    dbaccess::Query query;
};

TEST_P(ErrorsTest, StatementErrorsCarryTheServersText) {
    struct Case {
        const char* sql;
        bool open;
    };
    // Three failures: a syntax error, a select on a missing table and a delete on a missing table.
    // The flag picks open() for statements that return rows and execSql() for the delete.
    for (const Case& c : {Case{"selec * from keyed", true}, Case{"select * from no_such_table", true},
                          Case{"delete from no_such_table", false}}) {
        query.setSql(c.sql);
        try {
            // Under the rules of ?:, when one branch is void the other must be void too, so the
            // result of execSql is cast to void.
            c.open ? query.open() : (void)query.execSql();
            // This is reached only when nothing was thrown. It records a non-fatal failure, and
            // the loop goes on to the next case.
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const dbaccess::Error& e) {
            EXPECT_FALSE(e.sqlState().empty()) << c.sql;
            // The message must quote the whole statement, for example "selec * from keyed", so
            // that the failing SQL can be seen in the error.
            EXPECT_NE(std::string(e.what()).find(c.sql), std::string::npos) << e.what();
        }
        // This check runs whether or not an exception was caught: a failed open or exec leaves the
        // query inactive, not half open.
        EXPECT_FALSE(query.active());
        ExpectUsable();
    }
}

TEST_P(ErrorsTest, MissingFieldIsNamed) {
    query.setSql("select * from keyed");
    query.open();
    // findField reports a missing name as nullptr, while fieldByName throws an Error whose text
    // names the field.
    EXPECT_EQ(query.findField("nope"), nullptr);
    try {
        query.fieldByName("nope");
        ADD_FAILURE();
    } catch (const dbaccess::Error& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

TEST_P(ErrorsTest, RefusedValuesFailThePostOnlyAndTheNextRowGoesIn) {
    // where 1=0 returns no rows but still gives the table's columns, which append needs for its
    // new row.
    query.setSql("select * from keyed where 1=0");
    query.open();
    query.append();
    query.fieldByName("id").setInteger(1);
    query.fieldByName("name").setString("one");
    // This first post stores id 1, which the next row then collides with.
    query.post();

    query.append();
    query.fieldByName("id").setInteger(1);  // duplicate key
    query.fieldByName("name").setString("again");
    EXPECT_THROW(query.post(), dbaccess::Error);
    // After a failed post the row is still pending, so cancel drops it before the next append
    // starts.
    query.cancel();

    query.append();
    query.fieldByName("id").setInteger(2);  // the not-null name is missing
    EXPECT_THROW(query.post(), dbaccess::Error);
    query.cancel();

    query.append();
    // The conversion is refused when the value is assigned, before any post. The same field then
    // takes a valid integer.
    EXPECT_THROW(query.fieldByName("id").setString("twelve"), dbaccess::Error);
    query.fieldByName("id").setInteger(3);
    query.fieldByName("name").setString("three");
    query.post();
    ExpectUsable();

    dbaccess::Query count(&connection);
    count.setSql("select count(*) from keyed");
    count.open();
    // Only ids 1 and 3 were stored. The duplicate row and the row without a name left nothing
    // behind.
    EXPECT_EQ(count.field(0).asInteger(), 2);
}

TEST_P(ErrorsTest, UnknownDataSourceLeavesTheConnectionClosed) {
    dbaccess::Connection other;
    // SystemConnectionString builds the text from a data source name that does not exist, so open
    // fails before any session is made.
    other.setConnectionString(dbaccess::SystemConnectionString("no_such_data_source"));
    EXPECT_THROW(other.open(), dbaccess::Error);
    EXPECT_FALSE(other.connected());
}

INSTANTIATE_BACKENDS(ErrorsTest);

// MariaDB only: credentials, a server that cannot be reached, values with ODBC punctuation.
class MariaDbConnectTest : public tests::BackendTest {};

TEST_P(MariaDbConnectTest, RefusedCredentialsAndUnreachableServerRaise) {
    // One suffix gives a wrong password and the other a socket path that does not exist. Each is
    // appended to a working connection string.
    for (const std::string& extra :
         {std::string(";User ID=convtest;Password=wrong"), std::string(";SOCKET=/nonexistent/mysqld.sock")}) {
        dbaccess::Connection c;
        c.setConnectionString(database().connectionString() + extra);
        try {
            c.open();
            ADD_FAILURE() << extra;
        } catch (const dbaccess::Error& e) {
            // Drivers report these refusals in different ways, so any of the three forms is
            // accepted.
            EXPECT_TRUE(e.isConnectionFailure() || e.sqlState() == "28000" || e.sqlState() == "HY000") << e.what();
        }
        EXPECT_FALSE(c.connected());
    }
}

TEST_P(MariaDbConnectTest, PasswordWithOdbcPunctuationIsQuoted) {
    // The user name is built from the database location, so each test database gets a user of its
    // own.
    const std::string user = "odd_" + database().location();
    const std::string password = "p;w}d{=x";
    // The password in this SQL literal must match the password constant above, or the logins below
    // cannot succeed.
    tests::Exec(database(), "create user '" + user + "'@'localhost' identified by 'p;w}d{=x'");
    tests::Exec(database(), "grant all on " + database().location() + ".* to '" + user + "'@'localhost'");

    dbaccess::Connection fromString;
    // QuoteOdbcValue wraps the value so that its ; } { = characters reach the driver as one value
    // (see QuotingRoundTrips).
    fromString.setConnectionString(database().connectionString() + ";User ID=" + dbaccess::QuoteOdbcValue(user) +
                                   ";Password=" + dbaccess::QuoteOdbcValue(password));
    EXPECT_NO_THROW(fromString.open());

    dbaccess::Connection fromHook;
    fromHook.setConnectionString(database().connectionString());
    // The hook sets the credentials on the connect event instead of in the string, and the
    // punctuated password must still work.
    fromHook.setWillConnect([&](dbaccess::ConnectEvent& e) {
        e.userName = user;
        e.password = password;
    });
    EXPECT_NO_THROW(fromHook.open());

    // A password cannot smuggle in attributes of its own.
    dbaccess::Connection smuggled;
    smuggled.setConnectionString(database().connectionString());
    smuggled.setWillConnect([&](dbaccess::ConnectEvent& e) {
        e.userName = "convtest";
        // If this value were spliced in unquoted, ";PWD=convtest" would become an attribute of its
        // own. Sent as a single value, the password is simply wrong and open fails.
        e.password = "wrong;PWD=convtest";
    });
    EXPECT_THROW(smuggled.open(), dbaccess::Error);
    // The EXPECT checks above are non-fatal, so the user is dropped even when one of them fails.
    tests::Exec(database(), "drop user '" + user + "'@'localhost'");
}

// This runs only for MariaDB, once through the native engine and once through ODBC. TargetName
// gives each instance its readable suffix.
INSTANTIATE_TEST_SUITE_P(MariaDB, MariaDbConnectTest,
                         ::testing::Values(tests::Target{Backend::MariaDB, tests::Engine::Native},
                                           tests::Target{Backend::MariaDB, tests::Engine::Odbc}),
                         [](const auto& info) { return tests::TargetName(info.param); });

}  // namespace
