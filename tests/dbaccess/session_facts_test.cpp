// What a session tells of itself and of its errors: which database it reached, strict mode and
// the server's packet limit on MariaDB, what each server's errors mean, the timeouts a driver
// is given, and a lost connection replaced before its next use.

#include <gtest/gtest.h>

#include <chrono>

#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Param.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"
#include "dbaccess/Value.h"
#include "dbaccess/odbc/DriverQuirks.h"
#include "tests/common/ServerSessions.h"
#include "tests/common/TestDatabase.h"

namespace {

using dbaccess::ErrorCodes;
using dbaccess::ErrorKind;
using tests::Backend;

class SessionFactsTest : public tests::BackendTest {
protected:
    void open(dbaccess::Connection& connection, const std::string& text) {
        connection.setConnectionString(text);
        connection.open();
    }
    std::string text(dbaccess::Connection& connection, const std::string& sql) {
        dbaccess::Query query(&connection);
        query.setSql(sql);
        query.open();
        return query.field(0).asString();
    }
};

TEST_P(SessionFactsTest, EachDatabaseIsKnownByWhatItIsNotByHowItWasReached) {
    dbaccess::Connection first, again, other;
    open(first, database().connectionString());
    open(again, database().connectionString());
    tests::TestDatabase second(backend(), engine());
    open(other, second.connectionString());

    const dbaccess::DatabaseIdentity& identity = first.identity();
    EXPECT_NE(identity.kind, dbaccess::DatabaseIdentity::Kind::Unknown);
    EXPECT_TRUE(identity.sameAs(again.identity()));
    EXPECT_FALSE(identity.sameAs(other.identity())) << identity.describe() << " / " << other.identity().describe();
    EXPECT_NE(identity.describe().find(backend() == Backend::SQLite ? database().location()
                                                                    : "database " + database().location()),
              std::string::npos)
        << identity.describe();
    EXPECT_FALSE(dbaccess::DatabaseIdentity{}.sameAs(dbaccess::DatabaseIdentity{}));
}

TEST_P(SessionFactsTest, MariaDbSessionsAreStrictAndKnowTheLargestPacketTheServerTakes) {
    dbaccess::Connection connection;
    open(connection, database().connectionString());
    if (backend() != Backend::MariaDB) {
        EXPECT_EQ(connection.traits().maxPacketBytes, 0u);
        return;
    }
    EXPECT_NE(text(connection, "SELECT @@SESSION.sql_mode").find("STRICT_ALL_TABLES"), std::string::npos);
    EXPECT_EQ(std::to_string(connection.traits().maxPacketBytes), text(connection, "SELECT @@max_allowed_packet"));
}

// The server ends the session (as a restart or a network fault would): the next statement
// fails with a lost connection, and the connection is made again before its next use.
TEST_P(SessionFactsTest, ALostSessionIsReplacedBeforeTheNextUse) {
    if (backend() == Backend::SQLite) GTEST_SKIP() << "an SQLite file cannot be disconnected";
    dbaccess::Connection connection;
    open(connection, database().connectionString());
    const std::string sessionId = tests::SessionIdQuery(backend());
    const std::string id = text(connection, sessionId);
    tests::Exec(database(), tests::EndSessionSql(backend(), id));

    try {
        text(connection, "SELECT 1");
        ADD_FAILURE() << "the killed session still answered";
    } catch (const dbaccess::Error& e) {
        EXPECT_TRUE(e.isConnectionFailure()) << e.what();
    }
    connection.ensureConnected();
    EXPECT_NE(text(connection, sessionId), id);
}

// SQLite rolls the open transaction back by itself when the disk is full. The session says so,
// and the transactions after it are real ones again: a row written in one and rolled back is gone.
TEST_P(SessionFactsTest, ATransactionSqliteRolledBackByItselfIsToldAndTheNextOnesHoldAgain) {
    if (backend() != Backend::SQLite) GTEST_SKIP() << "a page limit is SQLite's own";
    dbaccess::Connection connection;
    open(connection, database().connectionString());
    dbaccess::Session& session = connection.session();
    session.execute("CREATE TABLE t (a INTEGER, b TEXT)", {});
    text(connection,
         "PRAGMA max_page_count = " + std::to_string(std::stoll(text(connection, "PRAGMA page_count")) + 3));
    const std::vector<dbaccess::BoundValue> row{dbaccess::ValueOf(dbaccess::Param::integer(1)),
                                                dbaccess::ValueOf(dbaccess::Param::text(std::string(2000, 'x')))};

    connection.beginTransaction();
    const std::unique_ptr<dbaccess::Statement> insert = session.prepare("INSERT INTO t VALUES (?, ?)");
    try {
        for (int i = 0; i < 100; ++i) insert->run(row);
        ADD_FAILURE() << "the disk never filled";
    } catch (const dbaccess::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Full) << e.what();
        EXPECT_FALSE(session.transactionOpenAfter(e));
    }
    connection.rollback();
    EXPECT_EQ(text(connection, "SELECT COUNT(*) FROM t"), "0");

    connection.beginTransaction();
    insert->run(row);
    connection.rollback();
    EXPECT_EQ(text(connection, "SELECT COUNT(*) FROM t"), "0");
    connection.beginTransaction();
    insert->run(row);
    connection.commit();
    EXPECT_EQ(text(connection, "SELECT COUNT(*) FROM t"), "1");
}

INSTANTIATE_BACKENDS(SessionFactsTest);

TEST(ErrorKinds, EachServersCodesAreReadForWhatTheyMeanForTheWritesAfterThem) {
    struct Case {
        ErrorCodes codes;
        const char* state;
        long native;
        ErrorKind kind;
        bool rollsBack;
    };
    const Case cases[] = {
        {ErrorCodes::Sqlite, "HY000", 13, ErrorKind::Full, true},          // SQLITE_FULL
        {ErrorCodes::Sqlite, "HY000", 8, ErrorKind::ReadOnly, false},      // SQLITE_READONLY
        {ErrorCodes::Sqlite, "HY000", 266, ErrorKind::Broken, true},       // SQLITE_IOERR_READ
        {ErrorCodes::Sqlite, "HY000", 5, ErrorKind::Timeout, true},        // SQLITE_BUSY
        {ErrorCodes::Sqlite, "HY000", 2067, ErrorKind::Refused, false},    // SQLITE_CONSTRAINT_UNIQUE
        {ErrorCodes::MariaDb, "HY000", 1114, ErrorKind::Full, false},      // the table is full
        {ErrorCodes::MariaDb, "25006", 1792, ErrorKind::ReadOnly, false},  // a read-only transaction
        {ErrorCodes::MariaDb, "HY000", 1290, ErrorKind::ReadOnly, false},  // --read-only
        {ErrorCodes::MariaDb, "08S01", 2013, ErrorKind::Lost, true},       // lost, or a read timeout
        {ErrorCodes::MariaDb, "HY000", 2006, ErrorKind::Lost, true},       // gone away
        {ErrorCodes::MariaDb, "40001", 1213, ErrorKind::Refused, true},    // deadlock
        {ErrorCodes::MariaDb, "23000", 1062, ErrorKind::Refused, false},   // duplicate key
        {ErrorCodes::MariaDb, "22001", 1406, ErrorKind::Refused, false},   // too long, in strict mode
        {ErrorCodes::Generic, "08S01", 0, ErrorKind::Lost, true},
        {ErrorCodes::Generic, "HYT00", 0, ErrorKind::Timeout, false},
        {ErrorCodes::PostgreSql, "57P01", 7, ErrorKind::Lost, true},      // PostgreSQL: session ended
        {ErrorCodes::PostgreSql, "53100", 7, ErrorKind::Full, false},     // PostgreSQL: disk full
        {ErrorCodes::PostgreSql, "57014", 7, ErrorKind::Timeout, false},  // PostgreSQL: statement timeout
        {ErrorCodes::Generic, "01004", 0, ErrorKind::ValueCut, false},
        {ErrorCodes::Generic, "HY000", 13, ErrorKind::Refused, false},  // native codes of no known server
    };
    for (const Case& c : cases) {
        const dbaccess::Error error("message", c.state, c.native, dbaccess::KindOf(c.codes, c.state, c.native));
        EXPECT_EQ(error.kind(), c.kind) << c.state << " " << c.native;
        EXPECT_EQ(dbaccess::RollsBackTransaction(c.codes, error), c.rollsBack) << c.state << " " << c.native;
        EXPECT_EQ(error.endsWrites(), c.kind != ErrorKind::Refused && c.kind != ErrorKind::ValueCut);
    }
    EXPECT_EQ(dbaccess::Error("no state").kind(), ErrorKind::Refused);
    EXPECT_TRUE(dbaccess::Error("gone", "08001").isConnectionFailure());
}

TEST(DriverQuirks, DriversAreToldHowLongToWait) {
    using namespace std::chrono_literals;
    const dbaccess::Timeouts timeouts{15s, 7s};
    const dbaccess::KeyValues mariadb = dbaccess::ExtraConnectAttributes("/usr/lib/odbc/libmaodbc.so", {}, timeouts);
    EXPECT_EQ(dbaccess::FindKey(mariadb, "CONN_TIMEOUT"), "15");
    EXPECT_EQ(dbaccess::FindKey(mariadb, "READ_TIMEOUT"), "7");
    EXPECT_EQ(dbaccess::FindKey(mariadb, "WRITE_TIMEOUT"), "7");
    const dbaccess::KeyValues given =
        dbaccess::ExtraConnectAttributes("libmaodbc.so", {{"READ_TIMEOUT", "99"}}, timeouts);
    EXPECT_EQ(dbaccess::FindKey(given, "READ_TIMEOUT"), "");  // the data source's own setting stays
    EXPECT_EQ(dbaccess::FindKey(dbaccess::ExtraConnectAttributes("libsqlite3odbc.so", {}, timeouts), "Timeout"),
              "7000");
}

}  // namespace
